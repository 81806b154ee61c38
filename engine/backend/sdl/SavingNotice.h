// SavingNotice: the line across the top of the window that says the game cannot save this run
// (its data folder could not be made or used). It shows for the first few seconds only, drawn
// over the scene, so it is read once and never stands in the way of play.
#pragma once

struct SDL_Renderer;

namespace engine {

class TextRenderer;

class SavingNotice {
public:
    static constexpr const char* kText = "Playing without saving: the data folder cannot be used";
    static constexpr const char* kAlreadyRunningText = "Game already open on this data folder: not saving";
    // Drawn frames it stays up (about five seconds at 60 frames a second).
    static constexpr long kFramesShown = 300;

    explicit SavingNotice(bool show, const char* text = kText) : left_(show ? kFramesShown : 0), text_(text) {}
    const char* text() const { return text_; }
    bool showing() const { return left_ > 0; }
    // Draws the notice over the current frame while it lasts; call once per drawn frame.
    void Draw(SDL_Renderer* r, TextRenderer& text);

private:
    long left_;
    const char* text_;
};

}  // namespace engine
