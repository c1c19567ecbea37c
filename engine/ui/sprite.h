#pragma once
// Sprites (an image file and a pixel rect inside it) and sprite sets (an
// ordered list of sprites; a label's <sprite=N> picks entry N of its set).

#include "engine/assets/data_asset.h"
#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/input/pixel_rect.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace eng::ui {

class Sprite : public DataAsset {
public:
    std::string image;             // file name under the assets' image folder
    glm::vec4 rect{0.0f};          // x, y, width, height in the image's pixels

    PixelRect Rect() const { return PixelRect{rect.x, rect.y, rect.z, rect.w}; }
    void Describe(FieldVisitor& v) override;
};

class SpriteSet : public DataAsset {
public:
    std::vector<Sprite*> sprites;

    // Null when the index is out of range.
    Sprite* At(int index) const;
    int Count() const { return static_cast<int>(sprites.size()); }
    void Describe(FieldVisitor& v) override;
};

class SignalStream;

// What one raise of a signal stream carries to its listeners: the stream
// raised and, when the raiser names itself, who raised it. Every listener of
// one raise is handed the same record.
struct SignalRecord {
    SignalStream* stream = nullptr;
    const HandleTarget* sender = nullptr;
};

// A named signal shared through a data asset: whoever holds the asset can
// raise it or listen to it.
class SignalStream : public DataAsset {
public:
    void Raise(const HandleTarget* sender = nullptr) {
        const SignalRecord record{this, sender};
        onSignal_.Emit(record);
    }
    Signal<const SignalRecord&>& OnSignal() { return onSignal_; }
    void Describe(FieldVisitor& v) override;

private:
    Signal<const SignalRecord&> onSignal_;
};

}  // namespace eng::ui
