// Box and sphere colliders under ray casts (transforms, nearest hit, distance and layer limits,
// live colliders only), the 2D polygon test, and colliders read from content.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/assets/TemplateReader.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace testsupport;

namespace {

// Places colliders in a scene, queries them and compares the answers with results worked out by
// hand. Most cases sit in tables whose entries name themselves in a failure through SCOPED_TRACE.
// Physics::Raycast searches a list shared by the whole process, so a collider left over from one
// case could answer the next one; the tests therefore destroy colliders or rely on table order.
// The 2D shapes are asked directly about a point in their own plane, without that list. The
// content tests build a document in code, read it with ReadTemplate and look at the resulting
// components.
constexpr float kInf = std::numeric_limits<float>::infinity();

class PhysicsTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so this is built before a test's body and
    // destroyed after it.
    FrameDriver frames;

    // Position goes to the transform and the collider's own centre stays at its default, so
    // Box({0, 0, 5}) has its faces at z 4.5 and 5.5. Callers get the collider and reach the object
    // through gameObject().
    static std::shared_ptr<BoxCollider> Box(const Vector3& at, const Vector3& size = {1, 1, 1}, int layer = 0) {
        auto go = GameObject::Create("box");
        go->transform()->SetPosition(at);
        go->layer = layer;
        auto c = go->AddComponent<BoxCollider>();
        c->size = size;
        return c;
    }
    // The radius is in the object's local units; the transform's scale is applied on top of it.
    static std::shared_ptr<SphereCollider> Sphere(const Vector3& at, float radius) {
        auto go = GameObject::Create("sphere");
        go->transform()->SetPosition(at);
        auto c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        return c;
    }
};

// Rotations and square roots leave rounding errors in floats, so components are compared within
// 1e-4 and not for equality.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

}  // namespace

TEST_F(PhysicsTest, ACastFindsTheShapeAsItsTransformPlacesIt) {
    const Ray forward({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        // A factory, not a finished collider: were the shapes made with the table, they would all
        // stand in the scene together and block each other's rays.
        std::function<std::shared_ptr<Collider>()> make;
        Ray ray;
        bool hits;
        // Distance and normal are read only when hits is true; the misses fill them with zeros.
        float distance;
        Vector3 normal;
    };
    // The centre (5, 5, 0) lies sqrt(50), about 7.071, from the origin, so the surface is met at
    // 6.071. The ray is given as (1, 1, 0), of length 1.414; the distance must be in world units
    // and not in multiples of that vector.
    const float diag = std::sqrt(50.0f) - 1;
    const Case cases[] = {
        {"a unit box ahead", [] { return Box({0, 0, 5}); }, forward, true, 4.5f, {0, 0, -1}},
        {"its centre moved forward", [] { auto b = Box({0, 0, 5}); b->center = {0, 0, 2}; return b; }, forward, true,
         6.5f, {0, 0, -1}},
        {"turned a quarter about y, long along x", [] {
             // The quarter turn lays the length of 4 along z. Half of it is 2, so the ray enters
             // at 10 - 2 = 8; without the turn it would be 9.5.
             auto b = Box({0, 0, 10}, {4, 1, 1});
             b->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
             return b; }, forward, true, 8, {0, 0, -1}},
        {"stretched by a parent's scale", [] {
             // The parent's z scale of 4 acts twice: it puts the child at 2.5 * 4 = 10 and
             // stretches its half depth to 0.5 * 4 = 2, which gives an entry at 8.
             auto parent = GameObject::Create("parent");
             parent->transform()->SetLocalScale({1, 1, 4});
             auto b = Box({0, 0, 10});
             b->transform()->SetParent(parent->transform(), false);
             b->transform()->SetLocalPosition({0, 0, 2.5f});
             return b; }, forward, true, 8, {0, 0, -1}},
        {"hit from the side, normal +x", [] { return Box({0, 0, 5}); }, Ray({5, 0, 5}, {-1, 0, 0}), true, 4.5f,
         {1, 0, 0}},
        {"a sphere takes its largest scale", [] {
             // The largest scale, 3, makes the radius 1.5 and the entry 8.5. Taking the scale
             // along the ray, which is 1, would give 9.5.
             auto s = Sphere({0, 0, 10}, 0.5f);
             s->transform()->SetLocalScale({2, 3, 1});
             return s; }, forward, true, 8.5f, {0, 0, -1}},
        {"a sphere on a slanted ray", [] { return Sphere({5, 5, 0}, 1); }, Ray({0, 0, 0}, {1, 1, 0}), true, diag,
         {-0.70710677f, -0.70710677f, 0}},
        {"a box beside the ray", [] { return Box({3, 0, 5}); }, forward, false, 0, {}},
        {"a box behind the origin", [] { return Box({0, 0, -5}); }, forward, false, 0, {}},
        {"a ray starting inside the box", [] { return Box({0, 0, 0}, {4, 4, 4}); }, forward, false, 0, {}},
        {"a ray starting inside the sphere", [] { return Sphere({0, 0, 1}, 2); }, forward, false, 0, {}},
        {"a box flattened to nothing", [] {
             // The ray runs exactly in the plane the box has collapsed into, so a plain slab test
             // could report a hit. A scale of 0 also cannot be inverted to bring the ray into
             // local space.
             auto b = Box({0, 0, 5});
             b->transform()->SetLocalScale({1, 0, 1});
             return b; }, forward, false, 0, {}},
        {"a ray without a direction", [] { return Box({0, 0, 5}); }, Ray({0, 0, 0}, {0, 0, 0}), false, 0, {}},
        {"a ray whose direction is not a number", [] { return Box({0, 0, 5}); }, Ray({0, 0, 0}, {std::nanf(""), 0, 1}),
         false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto collider = c.make();
        RaycastHit hit;
        // An assertion that fails here ends the test before the collider is destroyed, so later
        // cases do not run against a dirty scene.
        ASSERT_EQ(Physics::Raycast(c.ray, hit), c.hits);
        if (c.hits) {
            EXPECT_EQ(hit.collider, collider);
            EXPECT_NEAR(hit.distance, c.distance, 1e-4);
            ExpectNear(hit.normal, c.normal);
            // Ties the point to the distance: both must describe the same place on the ray, also
            // for the slanted one.
            ExpectNear(hit.point, c.ray.GetPoint(c.distance));
        }
        // Removes the collider at once, before the next case casts. The parent made by the scaled
        // case remains, but it carries no collider.
        Object::DestroyImmediate(collider->gameObject());
    }
    // Destroying an object must also take its collider off the list that casts search.
    EXPECT_EQ(Physics::ColliderCount(), 0u);
}

// The four boxes are shared by the whole table and the last setups build on one another, so the
// cases must stay in this order.
TEST_F(PhysicsTest, TheNearestLiveColliderWithinTheDistanceAndTheLayersWins) {
    const Ray forward({0, 0, 0}, {0, 0, 1});
    // Along the ray the boxes are entered at 4.5 (near), 19.5 (far), 1.5 (ignored) and 2.5
    // (onEight). The limits 4.5 and 4.4 in the table lie on and just short of the first.
    auto near = Box({0, 0, 5});
    auto far = Box({0, 0, 20});
    auto ignored = Box({0, 0, 2}, {1, 1, 1}, 2);  // "Ignore Raycast"
    auto onEight = Box({0, 0, 3}, {1, 1, 1}, 8);
    struct Case {
        const char* name;
        // Changes made here last into the following cases: near is disabled, then enabled on an
        // inactive object, then reactivated and destroyed. Each step undoes the previous one, so a
        // miss has a single cause.
        std::function<void()> setup;
        float maxDistance;
        // Bit n admits layer n: a mask of 1 takes layer 0 alone, and 1 << 9 takes a layer on which
        // no box stands.
        int mask;
        // Null means that the cast must find nothing.
        std::shared_ptr<Collider> expected;
    };
    const Case cases[] = {
        {"default layers: layer 8 is nearest", [] {}, kInf, Physics::DefaultRaycastLayers, onEight},
        {"all layers take Ignore Raycast too", [] {}, kInf, Physics::AllLayers, ignored},
        {"only layer 0", [] {}, kInf, 1, near},
        {"the distance reaches the entry exactly", [] {}, 4.5f, 1, near},
        {"the distance falls short", [] {}, 4.4f, 1, nullptr},
        {"a negative distance", [] {}, -1, 1, nullptr},
        {"a distance that is not a number", [] {}, std::nanf(""), 1, nullptr},
        {"a disabled collider is passed through", [&] { near->SetEnabled(false); }, kInf, 1, far},
        {"so is one on an inactive object", [&] { near->SetEnabled(true); near->gameObject()->SetActive(false); },
         kInf, 1, far},
        {"and a destroyed one", [&] { near->gameObject()->SetActive(true); Object::DestroyImmediate(near); }, kInf, 1,
         far},
        {"nothing on the layers", [] {}, kInf, 1 << 9, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        RaycastHit hit;
        const bool found = Physics::Raycast(forward, hit, c.maxDistance, c.mask);
        EXPECT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider, c.expected);
        }
    }
}

TEST_F(PhysicsTest, OfCollidersHitAtTheSameDistanceTheOneMadeFirstWins) {
    // The three shapes are entered at 4.5, the sphere because 5 - 0.5 gives the same as the box
    // face, so distance alone cannot decide.
    auto first = Box({0, 0, 5});
    auto second = Box({0, 0, 5});
    auto third = Sphere({0, 0, 5}, 0.5f);
    Object::DestroyImmediate(Box({0, 0, 9})->gameObject());  // reorders the list inside
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, first);
    // Destroys the component and not its object; the tie then passes to the next oldest collider.
    Object::DestroyImmediate(first);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, second);
    // The collider's own cast looks at that collider only.
    EXPECT_TRUE(third->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, kInf));
    EXPECT_EQ(hit.collider, third);
}

TEST_F(PhysicsTest, PointsInsideAPolygonFollowTheEvenOddRule) {
    const std::vector<Vector2> triangle{{0, 0}, {10, 0}, {0, 10}};
    // A "C" shape: the notch between x 2..10, y 2..8 is outside.
    const std::vector<Vector2> notch{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        // A reference, so the polygons must outlive the table; that is why the two-point one is a
        // named variable too.
        const std::vector<Vector2>& polygon;
        Vector2 p;
        bool inside;
    };
    const std::vector<Vector2> two{{0, 0}, {10, 10}};
    // Counting the edges crossed to the right of a point shows the rule. From (1, 5) in the C only
    // the edge at x 2 is crossed, which is odd and so inside; from (5, 5) none is crossed, which
    // is even and so outside.
    const Case cases[] = {
        {"inside the triangle", triangle, {2, 2}, true},
        {"inside its bounding box, past the slope", triangle, {8, 8}, false},
        {"left of it", triangle, {-1, 1}, false},
        {"on the bottom edge: no end lies below it", triangle, {5, 0}, false},
        {"just above the bottom edge", triangle, {5, 0.01f}, true},
        {"on the top corner's height", triangle, {0.5f, 10}, false},
        {"in the C's back", notch, {1, 5}, true},
        {"in the C's notch", notch, {5, 5}, false},
        {"in the C's lower arm", notch, {8, 1}, true},
        {"two points hold nothing", two, {5, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointInPolygon(c.polygon, c.p), c.inside);
    }
    auto poly = GameObject::Create("poly")->AddComponent<PolygonCollider2D>();
    poly->points = triangle;
    // The offset moves the shape, so a query subtracts it: (102, 2) is tested as (2, 2), inside,
    // while (2, 2) becomes (-98, 2), outside.
    poly->offset = {100, 0};
    EXPECT_TRUE(poly->OverlapLocalPoint({102, 2}));
    EXPECT_FALSE(poly->OverlapLocalPoint({2, 2}));
}

TEST_F(PhysicsTest, CollidersAreReadFromContentWithTheirFields) {
    Json doc = TemplateDoc(NodeDoc(
        "Thing", {ComponentDoc("BoxCollider", {{"center", {0, 1, 2}}, {"size", {2, 3, 4}}, {"enabled", false}}),
                  ComponentDoc("SphereCollider", {{"radius", 2.5}}),
                  ComponentDoc("PolygonCollider2D", {{"points", {{0, 0}, {4, 0}, {0, 4}}}, {"offset", {1, 1}}})}));
    std::string error;
    auto root = ReadTemplate(doc, nullptr, error);
    ASSERT_TRUE(root) << error;
    auto box = root->GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    // Exact comparison works here because small whole numbers have exact float values.
    EXPECT_TRUE(box->center == Vector3(0, 1, 2));
    EXPECT_TRUE(box->size == Vector3(2, 3, 4));
    EXPECT_FALSE(box->enabled());
    ASSERT_TRUE(root->GetComponent<SphereCollider>());
    EXPECT_FLOAT_EQ(root->GetComponent<SphereCollider>()->radius, 2.5f);
    auto poly = root->GetComponent<PolygonCollider2D>();
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->points.size(), 3u);
    EXPECT_TRUE(poly->offset == Vector2(1, 1));
    // The content gives no enabled field for the polygon, so it must default to on, in contrast to
    // the box above.
    EXPECT_TRUE(poly->enabled());
}

TEST_F(PhysicsTest, TwoDimensionalShapesAnswerPointsInTheirPlane) {
    auto go = GameObject::Create("shapes");
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = {2, 4};
    // With size (2, 4) this covers x 9 to 11 and y -2 to 2. The border belongs to the box: the
    // corner (11, 2) is inside and x 11.1 is not.
    box->offset = {10, 0};
    auto circle = go->AddComponent<CircleCollider2D>();
    // The rim counts as inside. The point (0.8, 0.8) is outside because 0.64 + 0.64 = 1.28 exceeds
    // the squared radius of 1.
    circle->radius = 1;
    auto edge = go->AddComponent<EdgeCollider2D>();
    // An open line encloses no area, so even its own middle point (1, 1) is not inside.
    edge->points = {{0, 0}, {1, 1}, {2, 0}};
    struct Case {
        const char* name;
        // Plain pointers; the shared pointers above own the shapes and live until the test ends.
        const Collider2D* shape;
        Vector2 p;
        bool inside;
    } cases[] = {
        {"box centre", box.get(), {10, 0}, true},    {"box corner", box.get(), {11, 2}, true},
        {"box beyond", box.get(), {11.1f, 0}, false}, {"box before the offset", box.get(), {0, 0}, false},
        {"circle rim", circle.get(), {0, 1}, true},  {"circle outside", circle.get(), {0.8f, 0.8f}, false},
        {"edge on its line", edge.get(), {1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shape->OverlapLocalPoint(c.p), c.inside);
    }
    // Edges join neighbouring points: three points make two edges, and a single point makes none.
    EXPECT_EQ(edge->edgeCount(), 2u);
    edge->points.resize(1);
    EXPECT_EQ(edge->edgeCount(), 0u);
}

TEST_F(PhysicsTest, APolygonPathInsideAnotherIsAHole) {
    auto poly = GameObject::Create("ring")->AddComponent<PolygonCollider2D>();
    poly->SetPath(0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    poly->SetPath(1, {{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    EXPECT_EQ(poly->pathCount(), 2u);
    EXPECT_TRUE(poly->OverlapLocalPoint({2, 2}));
    // A line from (5, 5) to the right crosses x 6 of the inner path and x 10 of the outer one.
    // Paths are counted together, so two crossings mean outside.
    EXPECT_FALSE(poly->OverlapLocalPoint({5, 5}));
    EXPECT_EQ(poly->GetPath(0).size(), 4u);
    // An index past the last path is an error, unlike a gap between set paths, which reads as an
    // empty path below.
    EXPECT_THROW(poly->GetPath(2), std::out_of_range);
    // Setting a later path grows the count; a smaller count drops the later paths.
    poly->SetPath(3, {{20, 20}, {21, 20}, {21, 21}});
    EXPECT_EQ(poly->pathCount(), 4u);
    EXPECT_TRUE(poly->GetPath(2).empty());
    poly->SetPathCount(1);
    EXPECT_EQ(poly->pathCount(), 1u);
    // With the inner path gone, the former hole is filled again.
    EXPECT_TRUE(poly->OverlapLocalPoint({5, 5}));
}

TEST_F(PhysicsTest, TwoDimensionalShapesAndBodiesAreReadFromContent) {
    Json doc = TemplateDoc(NodeDoc(
        "Thing", {ComponentDoc("BoxCollider2D", {{"size", {2, 3}}, {"isTrigger", true}}),
                  ComponentDoc("CircleCollider2D", {{"radius", 1.5}}),
                  ComponentDoc("EdgeCollider2D", {{"points", {{0, 0}, {4, 0}}}}),
                  ComponentDoc("Rigidbody2D", {{"bodyType", 1}, {"gravityScale", 0}}),
                  ComponentDoc("Rigidbody", {{"isKinematic", true}, {"useGravity", false}})}));
    std::string error;
    auto root = ReadTemplate(doc, nullptr, error);
    ASSERT_TRUE(root) << error;
    ASSERT_TRUE(root->GetComponent<BoxCollider2D>());
    EXPECT_TRUE(root->GetComponent<BoxCollider2D>()->size == Vector2(2, 3));
    EXPECT_TRUE(root->GetComponent<BoxCollider2D>()->isTrigger);
    EXPECT_FLOAT_EQ(root->GetComponent<CircleCollider2D>()->radius, 1.5f);
    EXPECT_EQ(root->GetComponent<EdgeCollider2D>()->points.size(), 2u);
    // The 2D body works this out from bodyType, so reading 1 must give the kinematic kind; the 3D
    // body below has a plain field for it.
    EXPECT_TRUE(root->GetComponent<Rigidbody2D>()->isKinematic());
    EXPECT_FLOAT_EQ(root->GetComponent<Rigidbody2D>()->gravityScale, 0);
    EXPECT_TRUE(root->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(root->GetComponent<Rigidbody>()->useGravity);
    // A body type outside the three kinds is refused with an error line.
    Json bad = TemplateDoc(NodeDoc("Bad", {ComponentDoc("Rigidbody2D", {{"bodyType", 7}})}));
    auto odd = ReadTemplate(bad, nullptr, error);
    // One bad field does not fail the template: the object is still made, and the body keeps the
    // Dynamic type.
    ASSERT_TRUE(odd) << error;
    EXPECT_EQ(odd->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Dynamic);
}
