#pragma once
namespace orvplayer {
// What the host's Java side answers when the example runs headless: the start-up's border
// report, the device and splash queries, the permission request (granted by a reverse call from
// a library thread), the example's ping (answered by a reverse call to a script global), and a
// host activity with the version-code chain.
void InstallHostAnswers();
}
