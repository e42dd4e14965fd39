/*
 * Runs the game's objects from creation to deletion and drives them frame by frame. Scenes own the
 * objects, while the engine keeps raw component pointers in lists: a new component waits in
 * newcomers_, and in batch_ too if a batch is open, then moves to live_, which the frame loops
 * walk. Destruction is queued in toDestroy_ and done at fixed points of the frame, so pointers
 * stay valid while components run. Callbacks may create or destroy objects, which is why many
 * loops go by index and recheck each component's flags.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace engine {

// The clock is static and outlives an engine, so each new engine resets it. The fixed delta starts
// at a whole step, so that code reading it before the first fixed step doesn't see zero.
void Time::reset() {
    s_delta = s_unscaledDelta = 0;
    s_fixedDelta = FIXED_STEP;
    s_time = s_unscaledTime = s_realTime = s_fixedTime = 0;
    s_timeScale = 1;
    s_frameCount = 0;
    s_inFixedStep = false;
}

Engine::Engine(Platform& platform) : platform_(platform) {
    assert(!s_instance && "one engine at a time");
    s_instance = this;
    Time::reset();
    Input::reset();
    // An unnamed empty scene stands in until the first load, so find and instantiate have a scene
    // to work on from the start.
    active_ = std::make_unique<Scene>("");
    survivors_ = std::make_unique<Scene>("DontDestroyOnLoad");
    // Enough for the busiest scene, so that steady frames never grow these.
    live_.reserve(4096);
    newcomers_.reserve(1024);
    startQueue_.reserve(1024);
    batch_.reserve(1024);
    toDestroy_.reserve(256);
}

Engine::~Engine() {
    // Tear down as a scene unload would, survivors included, so onDestroy runs everywhere.
    for (EngineSystem* s : systems_) s->sceneUnloading();
    for (Scene* scene : {active_.get(), survivors_.get()}) {
        // destroyNow removes objects from this very list, so the front is read afresh each time
        // instead of iterating. Climbing to the root first makes a whole tree go in one call, with
        // its teardown callbacks run from the parent down.
        while (!scene->objects_.empty()) {
            GameObject* root = scene->objects_.front().get();
            while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
            destroyNow(root);
        }
    }
    // s_instance is cleared last, because onDisable and onDestroy handlers run above may still
    // call Engine::get().
    routines_.clear();
    s_instance = nullptr;
}

Engine& Engine::get() {
    assert(s_instance && "no engine running");
    return *s_instance;
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(std::string name, SceneBuilder builder) {
    sceneBuilders_[std::move(name)] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const {
    return sceneBuilders_.count(std::string(name)) != 0;
}

void Engine::loadScene(const std::string& name) {
    if (!hasScene(name)) throw FatalError("unknown scene '" + name + "'");
    // Only one name is held: a second call in the same frame replaces the first.
    pendingScene_ = name;
}

void Engine::loadSceneNow(const std::string& name) {
    if (!hasScene(name)) throw FatalError("unknown scene '" + name + "'");
    performSceneLoad(name);
}

void Engine::performSceneLoad(const std::string& name) {
    // Systems hear of the unload while the old objects still exist, so they can let go of them
    // before anything is freed.
    for (EngineSystem* s : systems_) s->sceneUnloading();
    flushDestroyed();
    while (!active_->objects_.empty()) {
        GameObject* root = active_->objects_.front().get();
        while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
        destroyNow(root);
    }
    // Anything queued for destruction in the old scene is gone already.
    toDestroy_.erase(std::remove_if(toDestroy_.begin(), toDestroy_.end(),
                                    [&](GameObject* g) { return g->scene() != survivors_.get(); }),
                     toDestroy_.end());
    active_ = std::make_unique<Scene>(name);
    spdlog::debug("engine: loading scene {}", name);
    // The builder runs inside a batch, so an awake can find objects that the builder created after
    // its own.
    beginBatch();
    sceneBuilders_.at(name)(*active_);
    endBatch();
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    while (obj->transform()->parent()) obj = obj->transform()->parent()->gameObject();
    if (obj->scene_ == survivors_.get()) return;
    std::vector<GameObject*> subtree{obj};
    // The list grows as it is walked, parents before children. The index stays valid when
    // push_back moves the storage; an iterator would not.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform()->children()) subtree.push_back(c->gameObject());
    Scene* from = obj->scene_;
    for (GameObject* g : subtree) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(),
                               [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
        if (it == from->objects_.end()) continue;
        // Moving the unique_ptr changes the owner but not the object's address, so pointers to the
        // object, its transform and its components stay good. No lifecycle callback runs.
        survivors_->objects_.push_back(std::move(*it));
        from->objects_.erase(it);
        g->scene_ = survivors_.get();
    }
}

GameObject* Engine::find(std::string_view name) const {
    if (GameObject* g = active_->find(name)) return g;
    return survivors_->find(name);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    if (GameObject* g = active_->findWithTag(tag)) return g;
    return survivors_->findWithTag(tag);
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    // Inactive objects are left out, and so are those already passed to destroy(), although they
    // exist until the next flush.
    for (Scene* s : {active_.get(), survivors_.get()})
        for (const auto& o : s->objects())
            if (o->activeInHierarchy() && !o->pendingDestroy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- resources

void Engine::registerTemplate(std::string path, TemplateBuilder builder) {
    templates_[std::move(path)] = std::move(builder);
}

bool Engine::hasTemplate(std::string_view path) const {
    return templates_.count(std::string(path)) != 0;
}

GameObject* Engine::instantiate(std::string_view path, const glm::vec3& pos, const glm::quat& rot,
                                GameObject* parent) {
    auto it = templates_.find(std::string(path));
    if (it == templates_.end()) throw FatalError("unknown resource '" + std::string(path) + "'");
    // The batch holds back awake until the parent, position and rotation are set, so components
    // wake with the object in its place.
    beginBatch();
    GameObject* obj = it->second(*active_);
    if (!obj) {
        // The batch is closed before throwing. Otherwise the depth would stay above zero and
        // components created later would wait for an awake that never comes.
        endBatch();
        throw FatalError("resource '" + std::string(path) + "' built nothing");
    }
    if (parent) obj->transform()->setParent(parent->transform(), false);
    obj->transform()->setPosition(pos);
    obj->transform()->setRotation(rot);
    endBatch();
    return obj;
}

void Engine::destroy(GameObject* obj) {
    // The flag keeps an object from being queued twice. Null is accepted and ignored. Until the
    // flush the object still exists and its components still get their callbacks.
    if (!obj || obj->pendingDestroy_) return;
    obj->pendingDestroy_ = true;
    toDestroy_.push_back(obj);
}

void Engine::beginBatch() {
    ++batchDepth_;
}

void Engine::endBatch() {
    assert(batchDepth_ > 0);
    // An inner batch just lowers the depth. An instantiate inside a scene builder goes from 1 to 2
    // and back to 1, and its components wake when the scene's batch ends.
    if (batchDepth_ > 1) {
        --batchDepth_;
        return;
    }
    // Still "in batch" while awake runs, so that objects created by an awake join this round.
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        Component* c = batch_[i];
        if (c->destroyed_) continue;
        c->awoken_ = true;
        c->awake();
    }
    batchDepth_ = 0;
    for (std::size_t i = 0; i < batch_.size(); ++i)
        if (!batch_[i]->destroyed_) deliverEnableState(batch_[i]);
    batch_.clear();
}

// ---------------------------------------------------------------- lifecycle

void Engine::componentAttached(Component* c) {
    // Both paths put the component in newcomers_, since joining the frame is separate from waking:
    // awake comes now or at the end of the batch, while start waits for the next runPendingStarts.
    newcomers_.push_back(c);
    if (batchDepth_ > 0) {
        batch_.push_back(c);
        return;
    }
    c->awoken_ = true;
    c->awake();
    deliverEnableState(c);
}

// Compares the state the component should be in with the last one it was told, so onEnable and
// onDisable strictly alternate and repeated calls do nothing. The flag is changed before the
// callback: a component that disables itself in onEnable is then seen as enabled and gets its
// onDisable.
void Engine::deliverEnableState(Component* c) {
    const bool effective = c->awoken_ && !c->destroyed_ && c->enabled_ && c->owner_->activeInHierarchy();
    if (effective && !c->enableDelivered_) {
        c->enableDelivered_ = true;
        c->onEnable();
    } else if (!effective && c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->onDisable();
    }
}

void Engine::componentEnabledChanged(Component* c) {
    deliverEnableState(c);
}

void Engine::objectActivityChanged(GameObject* obj) {
    for (const auto& c : obj->components_) {
        // Components not yet awake are skipped; their enable state is delivered after their awake.
        if (!c->awoken_) continue;
        deliverEnableState(c.get());
        // Deactivating the object ends its components' routines. Disabling a single component goes
        // through componentEnabledChanged, which leaves them running.
        if (!obj->activeInHierarchy()) routines_.stopAll(c.get());
    }
}

void Engine::mergeNewcomers() {
    for (Component* c : newcomers_) {
        if (c->destroyed_) continue;
        c->order_ = c->executionOrder();
        // upper_bound places a newcomer after those of equal order, which keeps creation order
        // among ties. With live orders -300, 0 and 900, a new 0 lands between the old 0 and the
        // 900.
        auto pos = std::upper_bound(live_.begin(), live_.end(), c->order_,
                                    [](int o, const Component* x) { return o < x->order_; });
        live_.insert(pos, c);
    }
    newcomers_.clear();
}

void Engine::runPendingStarts() {
    mergeNewcomers();
    // live_ is in execution order; a start that creates components leaves them for the next round.
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        // A component that is disabled or on an inactive object stays in live_ unstarted, and each
        // later round tries it again. Until it has started, the frame loops pass it over.
        if (c->started_ || !c->enableDelivered_ || c->destroyed_) continue;
        c->started_ = true;
        c->start();
    }
}

void Engine::destroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    // A component that was told it is enabled gets onDisable before onDestroy. One that never woke
    // gets neither.
    if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->onDisable();
    }
    if (c->awoken_) c->onDestroy();
    c->destroyed_ = true;
    // Stopping comes after the callbacks, so a routine started in onDisable or onDestroy is ended
    // too.
    routines_.stopAll(c);
}

void Engine::destroyNow(GameObject* obj) {
    std::vector<GameObject*> subtree{obj};
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        // The whole subtree is marked before any callback runs, so a destroy() on one of these
        // objects from an onDestroy is ignored and not queued.
        subtree[i]->pendingDestroy_ = true;
        for (Transform* c : subtree[i]->transform()->children()) subtree.push_back(c->gameObject());
    }
    for (GameObject* g : subtree)
        for (const auto& c : g->components_) destroyComponentNow(c.get());
    auto gone = [](Component* c) { return c->destroyed_; };
    // These lists hold raw pointers, so the dead components must leave them before their objects
    // are deleted below.
    live_.erase(std::remove_if(live_.begin(), live_.end(), gone), live_.end());
    newcomers_.erase(std::remove_if(newcomers_.begin(), newcomers_.end(), gone), newcomers_.end());
    batch_.erase(std::remove_if(batch_.begin(), batch_.end(), gone), batch_.end());
    if (Transform* p = obj->transform()->parent()) {
        // The parent of the destroyed root may live on, so its child list must drop this transform
        // before it is freed.
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), obj->transform()), sib.end());
        obj->transform()->parent_ = nullptr;
    }
    // Delete leaves first so no transform points at a freed parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        auto& objs = g->scene_->objects_;
        auto found = std::find_if(objs.begin(), objs.end(),
                                  [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
        if (found != objs.end()) objs.erase(found);
    }
}

void Engine::flushDestroyed() {
    // An onDestroy may queue further objects; they are appended and go in this same flush. The
    // search below compares addresses alone, so a pointer to an object already deleted is not
    // followed.
    for (std::size_t i = 0; i < toDestroy_.size(); ++i) {
        GameObject* g = toDestroy_[i];
        // A child queued after its parent went with the parent already.
        bool alive = false;
        for (Scene* s : {active_.get(), survivors_.get()})
            for (const auto& o : s->objects_)
                if (o.get() == g) alive = true;
        if (alive) destroyNow(g);
    }
    toDestroy_.clear();
}

// ---------------------------------------------------------------- frame

void Engine::addSystem(EngineSystem* s) {
    systems_.push_back(s);
}

void Engine::removeSystem(EngineSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void Engine::applicationPause(bool paused) {
    for (std::size_t i = 0; i < live_.size(); ++i)
        if (!live_[i]->destroyed_ && live_[i]->enableDelivered_) live_[i]->onApplicationPause(paused);
    for (EngineSystem* s : systems_) s->applicationPause(paused);
}

Engine::ClockState Engine::clockState() const {
    ClockState c;
    c.delta = Time::s_delta;
    c.unscaledDelta = Time::s_unscaledDelta;
    c.fixedDelta = Time::s_fixedDelta;
    c.time = Time::s_time;
    c.unscaledTime = Time::s_unscaledTime;
    c.realTime = Time::s_realTime;
    c.fixedTime = Time::s_fixedTime;
    c.timeScale = Time::s_timeScale;
    c.fixedOwed = fixedOwed_;
    // Asked during a frame (a scene built at its end), the next frame is this one's successor.
    c.frameCount = Time::s_frameCount + (inFrame_ ? 1 : 0);
    return c;
}

void Engine::restoreClock(const ClockState& c) {
    Time::s_delta = c.delta;
    Time::s_unscaledDelta = c.unscaledDelta;
    Time::s_fixedDelta = c.fixedDelta;
    Time::s_time = c.time;
    Time::s_unscaledTime = c.unscaledTime;
    Time::s_realTime = c.realTime;
    Time::s_fixedTime = c.fixedTime;
    Time::s_timeScale = c.timeScale;
    fixedOwed_ = c.fixedOwed;
    // Call this between frames: inside one, the increment at the frame's end would be added to the
    // restored count.
    Time::s_frameCount = c.frameCount;
}

void Engine::redraw() {
    platform_.beginFrame(0);
    Input::beginFrame();
    if (platform_.windowShown())
        for (EngineSystem* s : systems_) s->render();
    platform_.present();
}

void Engine::frame(double frameSeconds) {
    runFrame(frameSeconds, nullptr);
}

void Engine::frame(double frameSeconds, double realTime) {
    runFrame(frameSeconds, &realTime);
}

void Engine::runFrame(double frameSeconds, const double* realTime) {
    inFrame_ = true;
    platform_.beginFrame(frameSeconds);
    // Before this frame's time is taken: a game that pauses itself now is frozen from this frame on.
    if (platform_.applicationPaused() != applicationPaused_) {
        applicationPaused_ = platform_.applicationPaused();
        applicationPause(applicationPaused_);
    }
    routines_.beginFrame(Time::s_frameCount);
    Input::beginFrame();
    for (EngineSystem* s : systems_) s->frameStart(frameSeconds);
    Time::s_unscaledDelta = frameSeconds;
    // With a time scale of 0.5, a frame of 0.016 s moves scaled time by 0.008 s and unscaled time
    // by 0.016 s. At scale 0 no fixed time accrues, yet update still runs, with a delta of 0.
    Time::s_delta = frameSeconds * Time::s_timeScale;
    Time::s_time += Time::s_delta;
    Time::s_unscaledTime += frameSeconds;
    Time::s_realTime = realTime ? *realTime : platform_.realTime();
    timeTaken_ = true;

    runPendingStarts();

    // Fixed steps for the scaled time owed. The small tolerance keeps 6 frames of 1/60 s at
    // exactly 5 steps despite rounding.
    fixedOwed_ += Time::s_delta;
    int steps = 0;
    // With nothing owed, a frame of 0.05 s runs two steps of 0.02 s and carries 0.01 s over. The
    // tolerance can leave the debt a hair below zero, which the next frame makes up.
    while (fixedOwed_ + 1e-9 >= Time::FIXED_STEP && steps < MAX_FIXED_STEPS) {
        fixedOwed_ -= Time::FIXED_STEP;
        ++steps;
        Time::s_inFixedStep = true;
        Time::s_fixedDelta = Time::FIXED_STEP;
        Time::s_fixedTime += Time::FIXED_STEP;
        for (std::size_t i = 0; i < live_.size(); ++i) {
            Component* c = live_[i];
            if (c->started_ && c->enableDelivered_ && !c->destroyed_) c->fixedUpdate();
        }
        for (EngineSystem* s : systems_) s->afterFixedStep();
        Time::s_inFixedStep = false;
        // Between steps the dead are removed and newcomers started, so the next step already runs
        // with the changed set of components.
        flushDestroyed();
        runPendingStarts();
    }
    // A frame of 0.25 s runs five steps and still owes 0.15 s, which is dropped so that a slow
    // frame doesn't burden the following ones. After 0.11 s the remaining 0.01 s is less than a
    // step and is kept.
    if (steps == MAX_FIXED_STEPS && fixedOwed_ >= Time::FIXED_STEP) fixedOwed_ = 0;  // drop a backlog

    // Components created by an update wait in newcomers_, so live_ doesn't grow under this loop.
    // One disabled by an earlier component's update is skipped in this same frame.
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        if (c->started_ && c->enableDelivered_ && !c->destroyed_) c->update();
    }
    routines_.run(Time::s_time, Time::s_realTime, Time::s_frameCount);
    for (EngineSystem* s : systems_)
        s->frameStep(static_cast<float>(Time::s_delta), static_cast<float>(frameSeconds));
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        if (c->started_ && c->enableDelivered_ && !c->destroyed_) c->lateUpdate();
    }
    flushDestroyed();
    if (!pendingScene_.empty()) {
        std::string name;
        // The request is emptied before the load, so a loadScene made by the new scene's awake is
        // kept for the end of the next frame.
        name.swap(pendingScene_);
        performSceneLoad(name);
    }
    // Nobody sees a minimised or hidden window: nothing is drawn, and present() waits instead.
    if (drawFrames_) {
        if (platform_.windowShown())
            for (EngineSystem* s : systems_) s->render();
        platform_.present();
    }
    for (EngineSystem* s : systems_) s->audio(frameSeconds);
    for (EngineSystem* s : systems_) s->frameEnd();
    ++Time::s_frameCount;
    inFrame_ = timeTaken_ = false;
}

// ---------------------------------------------------------------- handlers

bool Engine::callHandler(GameObject* obj, std::string_view handler, const HandlerArg& arg,
                         std::string& error) {
    for (const auto& c : obj->components_) {
        if (c->destroyed_) continue;
        const HandlerEntry* h = c->findHandler(handler);
        if (!h) continue;
        HandlerArg converted;
        // The first component that has the handler decides: if the argument can't be converted,
        // the call fails without trying later components.
        if (!convertHandlerArg(arg, h->param, converted, error)) {
            error = std::string(c->typeName()) + "." + std::string(handler) + ": " + error;
            return false;
        }
        h->fn(converted);
        return true;
    }
    error = "object '" + obj->name() + "' has no handler '" + std::string(handler) + "'";
    return false;
}

int Engine::sendMessage(GameObject* obj, std::string_view handler, const HandlerArg& arg) {
    int delivered = 0;
    for (std::size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroyed_) continue;
        const HandlerEntry* h = c->findHandler(handler);
        if (!h) continue;
        HandlerArg converted;
        std::string error;
        // Unlike in callHandler, a component whose handler can't take the argument is skipped
        // silently and not counted, and the others still get the message.
        if (!convertHandlerArg(arg, h->param, converted, error)) continue;
        h->fn(converted);
        ++delivered;
    }
    return delivered;
}

}  // namespace engine
