#pragma once
namespace orvplayer {
// The first scene: the application root; the UI root with its canvas, scaler, camera sizing,
// layers, black cover and debug console; the UI camera and the event system (each its own root
// object, kept across scene loads by the UI root).
void BuildFirstScene();
// Puts known content on the screen's frame buffer: red, green, blue and white quarters (top
// left, top right, bottom left, bottom right).
void PaintScreen();
}  // namespace orvplayer
