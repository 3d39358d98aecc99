#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/node.h"

namespace vexa {

namespace {

// Draw order of every node under `root`: later means drawn on top, asked first.
void numberNodes(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    const auto& kids = node->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberNodes(kids[i].get(), order, next);
    order[node] = next++;
    for (; i < kids.size(); ++i) numberNodes(kids[i].get(), order, next);
}

}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    listener->setRegistration(node, 0);
    node->setHasEventListeners(true);
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    listener->setRegistration(nullptr, priority == 0 ? 1 : priority);
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->get() == listener) {
            listener->setRemoved();
            listeners_.erase(it);
            return;
        }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::erase_if(listeners_, [node](const RefPtr<EventListener>& l) {
        if (l->getSceneGraphNode() != node) return false;
        l->setRemoved();
        return true;
    });
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) l->setRemoved();
    listeners_.clear();
}

void EventDispatcher::setEnabled(bool enabled) {
    if (!enabled && enabled_) cancelAllTouches();
    enabled_ = enabled;
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Kind kind) const {
    std::unordered_map<const Node*, int> order;
    int next = 0;
    if (rootProvider_)
        if (Node* root = rootProvider_()) numberNodes(root, order, next);

    struct Ranked {
        RefPtr<EventListener> listener;
        int group;  // 0 fixed < 0, 1 scene graph, 2 fixed > 0
        int key;
    };
    std::vector<Ranked> ranked;
    for (const auto& l : listeners_) {
        if (l->getKind() != kind || !l->isEnabled()) continue;
        if (Node* n = l->getSceneGraphNode()) {
            auto it = order.find(n);
            if (it == order.end() || !n->isRunning()) continue;
            ranked.push_back({l, 1, -it->second});
        } else {
            ranked.push_back({l, l->getFixedPriority() < 0 ? 0 : 2, l->getFixedPriority()});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.group != b.group ? a.group < b.group : a.key < b.key;
    });
    std::vector<RefPtr<EventListener>> out;
    out.reserve(ranked.size());
    for (auto& r : ranked) out.push_back(std::move(r.listener));
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& location) {
    if (!enabled_) return;
    auto it = touches_.find(id);
    if (phase == TouchPhase::kBegan) {
        // A second "began" for an id in progress: end the old touch first, so nobody sees it twice.
        if (it != touches_.end()) dispatchTouch(TouchPhase::kCancelled, id, it->second.location);
        Touch t;
        t.id = id;
        t.location = t.previousLocation = t.startLocation = location;
        touches_[id] = t;
        Touch copy = touches_[id];
        dispatchTouchEvent(phase, copy);
        return;
    }
    if (it == touches_.end()) return;  // never began (or began while input was disabled)
    it->second.previousLocation = it->second.location;
    it->second.location = location;
    Touch copy = it->second;
    if (phase == TouchPhase::kEnded || phase == TouchPhase::kCancelled) touches_.erase(it);
    dispatchTouchEvent(phase, copy);
}

void EventDispatcher::dispatchTouchEvent(TouchPhase phase, Touch& touch) {
    bool swallowed = false;
    Event event(Event::Type::kTouch);
    for (const auto& base : orderedListeners(EventListener::Kind::kTouchOneByOne)) {
        if (swallowed || event.isStopped()) break;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        if (l->isRemoved()) continue;
        event.setCurrentTarget(l->getSceneGraphNode());
        auto claimed = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch.id);
        if (phase == TouchPhase::kBegan) {
            if (l->onTouchBegan && l->onTouchBegan(&touch, &event)) {
                l->claimedTouches.push_back(touch.id);
                if (l->isSwallowTouches()) swallowed = true;
            }
            continue;
        }
        if (claimed == l->claimedTouches.end()) continue;
        if (phase != TouchPhase::kMoved) l->claimedTouches.erase(claimed);
        if (phase == TouchPhase::kMoved && l->onTouchMoved) l->onTouchMoved(&touch, &event);
        if (phase == TouchPhase::kEnded && l->onTouchEnded) l->onTouchEnded(&touch, &event);
        if (phase == TouchPhase::kCancelled && l->onTouchCancelled) l->onTouchCancelled(&touch, &event);
        if (l->isSwallowTouches()) swallowed = true;
    }
    if (swallowed || event.isStopped()) return;
    std::vector<Touch*> touches{&touch};
    for (const auto& base : orderedListeners(EventListener::Kind::kTouchAllAtOnce)) {
        if (event.isStopped()) break;
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
        if (l->isRemoved()) continue;
        event.setCurrentTarget(l->getSceneGraphNode());
        switch (phase) {
            case TouchPhase::kBegan: if (l->onTouchesBegan) l->onTouchesBegan(touches, &event); break;
            case TouchPhase::kMoved: if (l->onTouchesMoved) l->onTouchesMoved(touches, &event); break;
            case TouchPhase::kEnded: if (l->onTouchesEnded) l->onTouchesEnded(touches, &event); break;
            case TouchPhase::kCancelled: if (l->onTouchesCancelled) l->onTouchesCancelled(touches, &event); break;
        }
    }
}

void EventDispatcher::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> active;
    for (const auto& [id, t] : touches_) active.emplace_back(id, t.location);
    for (const auto& [id, loc] : active) dispatchTouch(TouchPhase::kCancelled, id, loc);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    Event event(Event::Type::kKeyboard);
    for (const auto& base : orderedListeners(EventListener::Kind::kKeyboard)) {
        if (event.isStopped()) break;
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (l->isRemoved()) continue;
        event.setCurrentTarget(l->getSceneGraphNode());
        if (pressed && l->onKeyPressed) l->onKeyPressed(key, &event);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(key, &event);
    }
}

}  // namespace vexa
