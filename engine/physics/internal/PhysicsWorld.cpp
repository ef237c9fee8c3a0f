#include "engine/physics/internal/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/ComponentCast.h"
#include "engine/core/Console.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
// A pose is clear of a collider when it overlaps it by no more than this: where a body
// frozen on its first touch is left, so it sinks into what it landed on by at most this.
constexpr float kClearDepth = 1e-5f;
// Load (newton-seconds) that a point at zero distance must carry in a step to be a touch:
// a resting or pressing contact, not a face sliding flush past another.
constexpr float kTouchImpulse = 1e-5f;
constexpr float kMinHalfExtent = 1e-5f;
// Bullet's default margin; smaller boxes get a smaller one so it stays inside them.
constexpr float kMaxMargin = 0.04f;
constexpr float kMinMass = 1e-7f;
constexpr int kBisections = 40;
// Frames a moving follow-object stands still before it is static again.
constexpr int kStillFramesToRest = 2;

btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const Pose&) const = default;
};

Pose ObjectPose(const Transform& t) {
    return {t.Position(), t.Rotation()};
}

// World placements of the objects' parents, each worked out once in a pass over the bodies
// that moves none of them: colliders share parents (the map, a group, a ground), and every
// world pose walks the chain up to the root. The sums are Transform's own, in its order,
// so the poses are the very ones Transform gives.
class ParentPlacements {
public:
    // A new pass: transforms may have moved since the last one.
    void Begin() {
        if (++m_generation == 0) {
            for (Slot& s : m_slots) s.generation = 0;
            m_generation = 1;
        }
        m_used = 0;
    }

    Pose ObjectPose(const Transform& t) {
        const Transform* parent = t.Parent();
        if (!parent) return {t.LocalPosition(), t.LocalRotation()};
        const Placement p = Of(*parent);
        return {glm::vec3(p.matrix * glm::vec4(t.LocalPosition(), 1.0f)),
                p.rotation * t.LocalRotation()};
    }

    // Puts `t` at a world pose as Transform::SetPosition and SetRotation do, and gives the
    // pose it then has, from one walk up its parents instead of four. It moves `t`, which may
    // be a parent: the next pass begins again.
    Pose Place(Transform& t, const Pose& world) {
        Begin();
        const Transform* parent = t.Parent();
        if (!parent) {
            t.SetLocalPosition(world.position);
            t.SetLocalRotation(world.rotation);
            return {t.LocalPosition(), t.LocalRotation()};
        }
        const Placement p = Of(*parent);
        t.SetLocalPosition(glm::vec3(glm::inverse(p.matrix) * glm::vec4(world.position, 1.0f)));
        t.SetLocalRotation(glm::inverse(p.rotation) * world.rotation);
        Begin();
        return {glm::vec3(p.matrix * glm::vec4(t.LocalPosition(), 1.0f)),
                p.rotation * t.LocalRotation()};
    }

    glm::vec3 LossyScale(const Transform& t) {
        const Transform* parent = t.Parent();
        return parent ? Of(*parent).scale * t.LocalScale() : t.LocalScale();
    }

private:
    struct Placement {
        glm::mat4 matrix;  // LocalToWorldMatrix
        glm::quat rotation;
        glm::vec3 scale;
    };
    struct Slot {
        const Transform* key = nullptr;
        uint32_t generation = 0;
        Placement placement;
    };

    Placement Of(const Transform& t) {
        if (Slot* s = Lookup(t)) return s->placement;
        Placement p;
        if (const Transform* parent = t.Parent()) {
            const Placement up = Of(*parent);
            p = {up.matrix * t.LocalMatrix(), up.rotation * t.LocalRotation(),
                 up.scale * t.LocalScale()};
        } else {
            p = {t.LocalMatrix(), t.LocalRotation(), t.LocalScale()};
        }
        Insert(t, p);
        return p;
    }

    size_t Home(const Transform& t) const {
        return (reinterpret_cast<uintptr_t>(&t) >> 4) * 0x9E3779B97F4A7C15ull >> 40;
    }

    Slot* Lookup(const Transform& t) {
        if (m_slots.empty()) return nullptr;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Home(t) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.generation != m_generation) return nullptr;
            if (s.key == &t) return &s;
        }
    }

    void Insert(const Transform& t, const Placement& p) {
        if ((m_used + 1) * 2 > m_slots.size()) {
            // Started again, larger: what this pass has worked out is worked out again.
            m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot{});
            m_generation = 1;
            m_used = 0;
        }
        const size_t mask = m_slots.size() - 1;
        size_t i = Home(t) & mask;
        while (m_slots[i].generation == m_generation) i = (i + 1) & mask;
        m_slots[i] = {&t, m_generation, p};
        ++m_used;
    }

    std::vector<Slot> m_slots;
    uint32_t m_generation = 1;
    size_t m_used = 0;
};

// Free bodies are simulated by Bullet; the others follow their transforms.
enum class Mode { Follow, Dynamic };

// What a Bullet body is made from; any change means making it again.
struct Build {
    Mode mode = Mode::Follow;
    bool hasBox = false;
    glm::vec3 halfExtents{0.0f};
    // The box centre from the object's origin, in the object's axes, scaled.
    glm::vec3 offset{0.0f};
    float mass = 0.0f;
    // A follow-object is static while its object stands still and kinematic while it moves:
    // Bullet saves every kinematic body's state and tests it against every body it overlaps,
    // static ones included, on every step, and most colliders (grounds, walls, frozen pieces)
    // never move, or move once, with the map, and then stand still for good.
    bool moving = false;
    bool operator==(const Build&) const = default;
};

btTransform BodyTransform(const Pose& pose, glm::vec3 offset) {
    glm::vec3 origin = pose.position + pose.rotation * offset;
    return btTransform(ToBt(pose.rotation), ToBt(origin));
}

Pose ObjectPoseFrom(const btTransform& body, glm::vec3 offset) {
    glm::quat rotation = ToGlm(body.getRotation());
    return {ToGlm(body.getOrigin()) - rotation * offset, rotation};
}

btTransform Lerp(const btTransform& a, const btTransform& b, float t) {
    btVector3 origin = a.getOrigin() + (b.getOrigin() - a.getOrigin()) * t;
    btQuaternion ra = a.getRotation(), rb = b.getRotation();
    return btTransform(ra == rb ? ra : ra.slerp(rb, t), origin);
}

// Velocity kept per second after drag d is e^-d; Bullet keeps (1 - damping) per second.
float DragToDamping(float drag) {
    return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f);
}

struct DeepestPoint : btDiscreteCollisionDetectorInterface::Result {
    btScalar distance = std::numeric_limits<btScalar>::infinity();
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        distance = std::min(distance, depth);
    }
};

// Signed distance of two boxes where they overlap (negative), infinity when apart.
btScalar BoxDistance(const btBoxShape& a, const btTransform& ta, const btBoxShape& b,
                     const btTransform& tb) {
    btBoxBoxDetector detector(&a, &b);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    DeepestPoint result;
    detector.getClosestPoints(input, result, nullptr);
    return result.distance;
}

}  // namespace

struct PhysicsWorld::Impl {
    // A free body's settings that Bullet takes without making the body again.
    struct Settings {
        RigidbodyConstraints constraints = RigidbodyConstraints::None;
        float drag = 0.0f, angularDrag = 0.0f;
        bool useGravity = true;
        glm::vec3 gravity{0.0f};
        bool operator==(const Settings&) const = default;
    };

    // One Bullet body per object with an active collider or rigid body.
    struct Entry {
        uint64_t serial = 0;
        Ref<GameObject> object;
        Ref<Collider> collider;
        Ref<Rigidbody> body;
        bool changed = true;
        bool reportedExtraColliders = false;
        bool reportedBadMass = false;
        Build build;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> rb;
        // Dynamic: the body at the start of the previous and of the current step.
        btTransform previousStart, start;
        // The object's world pose as physics last left it; anything else was a teleport.
        Pose written;
        // A follow-object whose object has moved since its body was made.
        bool moved = false;
        // Frames in a row a moving follow-object's object has stood still.
        int stillFrames = 0;
        // What ApplySettings last gave the Bullet body; nothing when it has yet to.
        std::optional<Settings> applied;
    };

    struct Touch {
        Entry* self;
        Entry* other;
        btScalar distance;
    };

    Impl() {
        dynamics.setGravity(ToBt(kDefaultGravity));
        // Sleeping bodies are static ones, which never move (a moved one is made again), so
        // their bounds stay right without being worked out again on every step.
        dynamics.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& e : entries)
            if (e->rb) dynamics.removeRigidBody(e->rb.get());
    }

    Entry* Find(const GameObject& object) const {
        auto it = byObject.find(object.Life().get());
        return it == byObject.end() ? nullptr : it->second;
    }

    void MarkChanged(GameObject& object) {
        if (Entry* e = Find(object)) {
            e->changed = true;
            return;
        }
        if (object.IsDestroyed()) return;
        auto e = std::make_unique<Entry>();
        e->serial = nextSerial++;
        e->object = Ref<GameObject>(object);
        byObject.emplace(object.Life().get(), e.get());
        entries.push_back(std::move(e));
    }

    // Brings the set of Bullet bodies in line with the components that are live now.
    void ApplyMembership() {
        // Touches being delivered point at entries; changes wait for the delivery to end.
        if (dispatching) return;
        bool removed = false;
        for (auto& owned : entries) {
            Entry& e = *owned;
            // A destroyed component reads empty at once, before its OnDisable at the frame's end.
            if ((!e.collider.IsNull() && !e.collider) || (!e.body.IsNull() && !e.body))
                e.changed = true;
            if (!e.object) e.changed = true;
            if (!e.changed) continue;
            e.changed = false;
            e.collider.Reset();
            e.body.Reset();
            if (e.object) Pick(e);
            if (!e.collider && !e.body) {
                Remove(e);
                removed = true;
                continue;
            }
            Sync(e);
        }
        if (removed) {
            std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->object; });
        }
    }

    void Pick(Entry& e) {
        int colliders = 0;
        for (auto& c : e.object->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* collider = ComponentCast<Collider>(c.get())) {
                if (colliders++ == 0) e.collider = Ref<Collider>(collider);
            } else if (auto* body = ComponentCast<Rigidbody>(c.get()); body && !e.body) {
                e.body = Ref<Rigidbody>(body);
            }
        }
        if (colliders > 1 && !e.reportedExtraColliders) {
            e.reportedExtraColliders = true;
            Console::Error(
                "\"" + e.object->Name() + "\" has " + std::to_string(colliders) +
                    " colliders; only the first collides. Put each further box on a child object.",
                e.object.Get());
        }
    }

    void Remove(Entry& e) {
        if (e.rb) dynamics.removeRigidBody(e.rb.get());
        e.rb.reset();
        e.shape.reset();
        if (e.object) {
            byObject.erase(e.object->Life().get());
        } else {
            std::erase_if(byObject, [&e](const auto& kv) { return kv.second == &e; });
        }
        e.object.Reset();
    }

    Build Desired(Entry& e) {
        Build b;
        Rigidbody* body = e.body.Get();
        if (auto* box = ComponentCast<BoxCollider>(e.collider.Get())) {
            glm::vec3 scale = placements.LossyScale(e.object->GetTransform());
            b.hasBox = true;
            b.halfExtents =
                glm::max(glm::abs(box->m_size * scale) * 0.5f, glm::vec3(kMinHalfExtent));
            b.offset = box->m_center * scale;
        }
        bool dynamic = body && !body->m_isKinematic &&
                       !HasAll(body->m_constraints, RigidbodyConstraints::FreezeAll);
        b.mode = dynamic ? Mode::Dynamic : Mode::Follow;
        b.moving = !dynamic && e.moved;
        if (dynamic) {
            b.mass = body->m_mass;
            if (!(b.mass >= kMinMass) || !std::isfinite(b.mass)) {
                if (!e.reportedBadMass) {
                    e.reportedBadMass = true;
                    Console::Error("the Rigidbody of \"" + e.object->Name() + "\" has mass " +
                                       std::to_string(body->m_mass) +
                                       "; give it a positive mass (using " +
                                       std::to_string(kMinMass) + " kg)",
                                   e.object.Get());
                }
                b.mass = kMinMass;
            }
        }
        return b;
    }

    void SyncAll() {
        for (auto& e : entries) Sync(*e);
    }

    // Applies the components' settings: a new Bullet body when its make-up changed.
    void Sync(Entry& e) {
        Build want = Desired(e);
        if (!e.rb || !(want == e.build))
            Rebuild(e, want);
        else
            ApplySettings(e);
    }

    void Rebuild(Entry& e, const Build& want) {
        btVector3 linear(0, 0, 0), angular(0, 0, 0);
        bool keepVelocity = e.rb && e.build.mode == Mode::Dynamic && want.mode == Mode::Dynamic;
        if (keepVelocity) linear = e.rb->getLinearVelocity(), angular = e.rb->getAngularVelocity();
        if (e.rb) dynamics.removeRigidBody(e.rb.get());
        e.rb.reset();
        e.build = want;

        btVector3 inertia(0, 0, 0);
        if (want.hasBox) {
            auto box = std::make_unique<btBoxShape>(ToBt(want.halfExtents));
            float smallest = std::min({want.halfExtents.x, want.halfExtents.y, want.halfExtents.z});
            box->setMargin(std::min(kMaxMargin, 0.5f * smallest));
            if (want.mode == Mode::Dynamic) box->calculateLocalInertia(want.mass, inertia);
            e.shape = std::move(box);
        } else {
            e.shape = std::make_unique<btEmptyShape>();
            // A body without a shape still turns like a unit cube.
            if (want.mode == Mode::Dynamic) inertia = btVector3(1, 1, 1) * (want.mass / 6.0f);
        }
        btRigidBody::btRigidBodyConstructionInfo info(want.mode == Mode::Dynamic ? want.mass : 0.0f,
                                                      nullptr, e.shape.get(), inertia);
        info.m_restitution = 0.0f;
        e.rb = std::make_unique<btRigidBody>(info);
        e.applied.reset();
        btRigidBody& rb = *e.rb;
        rb.setUserPointer(&e);

        Pose pose = ObjectPose(e.object->GetTransform());
        btTransform t = BodyTransform(pose, want.offset);
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        // Nothing that moves sleeps: a body whose support goes away must fall, and moving
        // follow-objects must carry what they touch. A static one (mass 0) is left to Bullet,
        // which puts it to sleep: it is skipped by the steps until it moves and is made again.
        if (want.mode == Mode::Follow && want.moving)
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (want.mode == Mode::Dynamic || want.moving) rb.setActivationState(DISABLE_DEACTIVATION);
        if (want.hasBox) {
            dynamics.addRigidBody(&rb);
        } else {
            dynamics.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, 0);
        }
        ApplySettings(e);
        if (keepVelocity) rb.setLinearVelocity(linear), rb.setAngularVelocity(angular);
        e.previousStart = e.start = t;
        e.written = pose;
    }

    // Settings that a live Bullet body takes without being made again.
    void ApplySettings(Entry& e) {
        Rigidbody* body = e.body.Get();
        if (e.build.mode != Mode::Dynamic || !body) return;
        // Asked every frame of every body, and the settings rarely change.
        const Settings now{body->m_constraints, body->m_drag, body->m_angularDrag,
                           body->m_useGravity, ToGlm(dynamics.getGravity())};
        if (e.applied == now) return;
        e.applied = now;
        btRigidBody& rb = *e.rb;
        auto freeAxis = [body](RigidbodyConstraints c) {
            return HasAll(body->m_constraints, c) ? 0.0f : 1.0f;
        };
        rb.setLinearFactor(btVector3(freeAxis(RigidbodyConstraints::FreezePositionX),
                                     freeAxis(RigidbodyConstraints::FreezePositionY),
                                     freeAxis(RigidbodyConstraints::FreezePositionZ)));
        rb.setAngularFactor(btVector3(freeAxis(RigidbodyConstraints::FreezeRotationX),
                                      freeAxis(RigidbodyConstraints::FreezeRotationY),
                                      freeAxis(RigidbodyConstraints::FreezeRotationZ)));
        rb.setDamping(DragToDamping(body->m_drag), DragToDamping(body->m_angularDrag));
        if (body->m_useGravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(dynamics.getGravity());
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    // Reads the transforms at the start of a frame: follow-objects go where their objects
    // are, and so do free bodies moved by hand or with a parent. Both are teleports: the
    // move gives no velocity (Bullet derives a kinematic body's from its last two poses).
    void ReadTransforms() {
        for (auto& owned : entries) {
            Entry& e = *owned;
            Pose pose = placements.ObjectPose(e.object->GetTransform());
            // Where physics last put the body, or where the body was last put: unmoved.
            bool still = pose == e.written;
            btTransform t;
            if (!still) {
                t = BodyTransform(pose, e.build.offset);
                still = t == e.rb->getWorldTransform();
            }
            if (still) {
                // At rest again, past the step that saw its last move: static until it next
                // moves, when the branch below makes it kinematic again.
                if (e.build.mode == Mode::Follow && e.build.moving &&
                    ++e.stillFrames >= kStillFramesToRest) {
                    e.moved = false;
                    Rebuild(e, Desired(e));
                }
                continue;
            }
            e.stillFrames = 0;
            if (e.build.mode == Mode::Follow && !e.build.moving) {
                // Its first move: a sleeping static body is never looked at again by the
                // steps, so it is made again as a kinematic one, where its object is now.
                e.moved = true;
                Rebuild(e, Desired(e));
                continue;
            }
            e.rb->setWorldTransform(t);
            e.rb->setInterpolationWorldTransform(t);
            e.written = pose;
        }
    }

    void WriteBack(Entry& e) {
        e.written = placements.Place(e.object->GetTransform(),
                                     ObjectPoseFrom(e.rb->getWorldTransform(), e.build.offset));
    }

    void Frame(float deltaTime) {
        if (deltaTime > 0.0f) accumulator += deltaTime;
        // A hair of slack so frames that are whole numbers of steps do not lose one to rounding.
        const double step = kFixedStep;
        int count = static_cast<int>(std::floor((accumulator + step * 1e-6) / step));
        if (count > kMaxStepsPerFrame) {
            count = kMaxStepsPerFrame;
            accumulator = std::fmod(accumulator, step);
        } else {
            accumulator = std::max(0.0, accumulator - count * step);
        }

        // Nothing moves an object from here until the steps.
        placements.Begin();
        ApplyMembership();
        SyncAll();
        ReadTransforms();
        for (int i = 0; i < count; ++i) Step();
    }

    void Step() {
        placements.Begin();
        ApplyMembership();
        for (auto& owned : entries) {
            Entry& e = *owned;
            btRigidBody& rb = *e.rb;
            if (e.build.mode == Mode::Follow) continue;
            e.previousStart = e.start;
            e.start = rb.getWorldTransform();
            if (Rigidbody* body = e.body.Get()) {
                for (const auto& f : body->m_pendingForces) {
                    btVector3 force = ToBt(f.force);
                    if (f.relative) force = rb.getWorldTransform().getBasis() * force;
                    if (f.mode == ForceMode::Force)
                        rb.applyCentralForce(force);
                    else
                        rb.applyCentralImpulse(force);
                }
                body->m_pendingForces.clear();
            }
        }
        dynamics.stepSimulation(kFixedStep, 0);
        ++steps;
        for (auto& e : entries)
            if (e->build.mode == Mode::Dynamic) WriteBack(*e);
        DispatchTouches();
    }

    void DispatchTouches() {
        std::vector<Touch>& touches = m_touches;
        touches.clear();
        // Clearing walks every bucket, and most steps bring no new touch.
        if (!m_touchPairs.empty()) m_touchPairs.clear();
        listenersCalled = false;
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            btScalar deepest = std::numeric_limits<btScalar>::infinity();
            bool touched = false;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                btScalar d = p.getDistance();
                // The distances are those the step's collision pass measured, before it moved
                // bodies.
                if (d < -kTouchDepth || (d <= 0 && p.getAppliedImpulse() > kTouchImpulse))
                    touched = true;
                deepest = std::min(deepest, d);
            }
            if (!touched) continue;
            auto* a = static_cast<Entry*>(m->getBody0()->getUserPointer());
            auto* b = static_cast<Entry*>(m->getBody1()->getUserPointer());
            Consider(a, b, deepest);
            Consider(b, a, deepest);
        }
        if (touches.empty()) return;
        // Bodies in creation order; each body's touches deepest first, then by creation.
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            if (x.self->serial != y.self->serial) return x.self->serial < y.self->serial;
            if (x.distance != y.distance) return x.distance < y.distance;
            return x.other->serial < y.other->serial;
        });
        dispatching = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{dispatching};
        for (size_t i = 0; i < touches.size();) {
            size_t end = i;
            while (end < touches.size() && touches[end].self == touches[i].self) ++end;
            DispatchBody(touches.data() + i, touches.data() + end);
            i = end;
        }
        dispatching = false;
        if (!listenersCalled) {
            // Nothing else ran: only the bodies placed where they first touched go back to
            // where the step left them.
            for (const Touch& t : touches)
                if (t.self->object && t.self->build.mode == Mode::Dynamic) WriteBack(*t.self);
            return;
        }
        // Freezes, new bodies and destructions from the callbacks take effect in this step.
        placements.Begin();
        ApplyMembership();
        SyncAll();
        for (auto& e : entries)
            if (e->build.mode == Mode::Dynamic) WriteBack(*e);
    }

    // Two bodies may share more than one manifold; each pair is reported once.
    void Consider(Entry* self, Entry* other, btScalar distance) {
        if (self->build.mode != Mode::Dynamic) return;
        Rigidbody* body = self->body.Get();
        if (!body || !other->collider ||
            body->m_touched.Contains(other->collider.LifeBlock().get()))
            return;
        if (!m_touchPairs.insert({self, other}).second) return;
        m_touches.push_back({self, other, distance});
    }

    void DispatchBody(const Touch* first, const Touch* last) {
        Entry& self = *first->self;
        Rigidbody* body = self.body.Get();
        if (!body || !body->IsActiveAndEnabled()) return;
        for (const Touch* t = first; t != last; ++t)
            if (t->other->collider) body->m_touched.Insert(t->other->collider.LifeBlock());

        // Listeners see the body where it first touched, which is where freezing leaves it.
        self.written =
            placements.Place(self.object->GetTransform(),
                             ObjectPoseFrom(TouchPose(self, first, last), self.build.offset));

        for (const Touch* t = first; t != last; ++t) {
            Ref<Collider> touched = t->other->collider;
            if (!touched || !self.body || !self.object->ActiveInHierarchy()) continue;
            std::vector<Ref<Component>> listeners;
            for (auto& c : self.object->Components())
                if (!c->IsDestroyed() && dynamic_cast<ContactListener*>(c.get()))
                    listeners.emplace_back(c.get());
            for (auto& ref : listeners) {
                Component* c = ref.Get();
                if (!c || !c->IsActiveAndEnabled() || !touched) continue;
                listenersCalled = true;
                dynamic_cast<ContactListener*>(c)->OnFirstContact(*touched);
            }
        }
    }

    // The latest pose along the body's last two steps at which it overlaps none of the
    // colliders it just touched: a touch is seen a step after the overlap began.
    btTransform TouchPose(Entry& self, const Touch* first, const Touch* last) {
        btTransform current = self.rb->getWorldTransform();
        if (!self.build.hasBox) return current;
        const auto& box = static_cast<const btBoxShape&>(*self.shape);
        auto clear = [&](const btTransform& pose) {
            for (const Touch* t = first; t != last; ++t) {
                Entry& other = *t->other;
                if (!other.collider || !other.build.hasBox) continue;
                const auto& otherBox = static_cast<const btBoxShape&>(*other.shape);
                if (BoxDistance(box, pose, otherBox, other.rb->getWorldTransform()) < -kClearDepth)
                    return false;
            }
            return true;
        };
        auto bisect = [&](const btTransform& clearPose, const btTransform& overlapping) {
            float lo = 0.0f, hi = 1.0f;
            for (int i = 0; i < kBisections; ++i) {
                float mid = 0.5f * (lo + hi);
                if (clear(Lerp(clearPose, overlapping, mid)))
                    lo = mid;
                else
                    hi = mid;
            }
            return lo == 0.0f ? clearPose : Lerp(clearPose, overlapping, lo);
        };
        if (clear(current)) return current;
        if (clear(self.start)) return bisect(self.start, current);
        if (clear(self.previousStart)) return bisect(self.previousStart, self.start);
        return current;
    }

    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kContactPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPoolSize;
        return info;
    }

    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    // Creation order, which is also the order touches are reported in.
    std::vector<std::unique_ptr<Entry>> entries;
    // Begun again before every pass over the bodies that may follow a move of an object:
    // Sync, ApplyMembership and ReadTransforms move none.
    ParentPlacements placements;
    // Keyed by the object's liveness block, which outlives the object while an entry holds it.
    std::unordered_map<const Liveness*, Entry*> byObject;
    struct PairHash {
        size_t operator()(const std::pair<Entry*, Entry*>& p) const {
            return std::hash<Entry*>()(p.first) * 31 + std::hash<Entry*>()(p.second);
        }
    };
    // A step's touches and the pairs among them, kept to reuse their memory.
    std::vector<Touch> m_touches;
    std::unordered_set<std::pair<Entry*, Entry*>, PairHash> m_touchPairs;
    uint64_t nextSerial = 0;
    double accumulator = 0.0;
    uint64_t steps = 0;
    bool dispatching = false;
    // A contact callback ran in this step's delivery: it may have changed any component.
    bool listenersCalled = false;
};

PhysicsWorld::PhysicsWorld(World&) : m_impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::BeforeUpdate(float deltaTime) {
    m_impl->Frame(deltaTime);
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(m_impl->dynamics.getGravity());
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    m_impl->dynamics.setGravity(ToBt(gravity));
    for (auto& e : m_impl->entries) m_impl->ApplySettings(*e);
}

uint64_t PhysicsWorld::StepCount() const {
    return m_impl->steps;
}

int PhysicsWorld::ObjectCount() {
    m_impl->placements.Begin();
    m_impl->ApplyMembership();
    return static_cast<int>(m_impl->entries.size());
}

int PhysicsWorld::KinematicCount() const {
    const auto& entries = m_impl->entries;
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto& e) {
        return e->rb && e->build.mode == Mode::Follow && e->build.moving;
    }));
}

void PhysicsWorld::MarkChanged(GameObject& object) {
    m_impl->MarkChanged(object);
}

glm::vec3 PhysicsWorld::VelocityOf(const Rigidbody& body) const {
    const Impl::Entry* e = m_impl->Find(body.GetGameObject());
    if (!e || !e->rb || e->build.mode != Mode::Dynamic || e->body.Get() != &body)
        return glm::vec3(0.0f);
    return ToGlm(e->rb->getLinearVelocity());
}

}  // namespace engine
