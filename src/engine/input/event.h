// Passed to every listener callback; a handler can stop the event from reaching later listeners.
#pragma once

namespace vexa {

class Node;

class Event {
public:
    enum class Type { kTouch, kKeyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    /// The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }
    /// When the input happened, in milliseconds of the engine's clock: the moment the backend or a
    /// script says it did, else the moment it was dispatched. Frames come a frame apart; an input's
    /// own time does not.
    double getTimeMs() const { return timeMs_; }
    void setTimeMs(double timeMs) { timeMs_ = timeMs; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
    double timeMs_ = 0;
};

}  // namespace vexa
