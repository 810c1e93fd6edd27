#pragma once
namespace orvplayer {
// The first scene: the UI root with its canvas and layers, and the application root.
void BuildFirstScene();
}
