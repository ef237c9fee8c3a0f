#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TemplateTestTypes.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;

namespace {

// A resource type of the tests' own, read by a loader registered from outside this folder
// the way the renderer and audio register theirs.
struct TplNumber {
    int value = 0;
};

// The constant exists for its initializer, which registers the loader before the tests run.
const bool s_numberLoader = [] {
    // Extensions are tried in this order, which is also the order the not-found message lists them
    // in.
    Resources::RegisterLoader<TplNumber>({".num", ".txt"}, [](const std::filesystem::path& file) {
        std::ifstream in(file);
        int v = 0;
        // A loader reports failure by throwing: Load then returns null and logs the file's
        // relative path followed by this text.
        if (!(in >> v)) throw std::runtime_error("holds no number");
        return std::make_shared<TplNumber>(TplNumber{v});
    });
    return true;
}();

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest()
        : m_previousRoot(Resources::Root()),
          m_sink([this](LogLevel level, const std::string& message, const Object*) {
              // Lower log levels are dropped, so a test's error count is not disturbed by other
              // messages.
              if (level == LogLevel::Error) errors.push_back(message);
          }) {
        Resources::SetRoot(Root());
    }
    ~ResourcesTest() override { Resources::SetRoot(m_previousRoot); }
    static std::string Root() { return std::string(TAPFALL_TEST_FIXTURES) + "/templates"; }

    std::filesystem::path m_previousRoot;
    std::vector<std::string> errors;
    // Declared after errors, so it is destroyed first and its callback cannot push into a dead
    // vector.
    ScopedConsoleSink m_sink;
    World world;
};

TEST_F(ResourcesTest, LoadsByPathWithTheTypesExtensionAndCaches) {
    auto text = Resources::Load<TextAsset>("texts/hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Hello, level authors.\n");
    // Compares pointers, so an equal but separately read copy would fail.
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello"), text);
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello.txt"),
              text);  // an explicit extension names the same one
    // Another type reads the same path on its own, and fails on its own terms.
    EXPECT_EQ(Resources::Load<TplNumber>("texts/hello"), nullptr);
    Resources::ClearCache();
    // The local still owns the old asset, so its address cannot be reused and a different pointer
    // proves a second read.
    EXPECT_NE(Resources::Load<TextAsset>("texts/hello"), text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "texts/hello.txt: holds no number");
}

TEST_F(ResourcesTest, MissingAndUnsafePathsAreOneErrorEach) {
    EXPECT_EQ(Resources::Load<TplNumber>("texts/none"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("/etc/hostname"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("texts/../../x"), nullptr);
    // A type without a loader gives null and a logged error, like a bad path, rather than an
    // exception.
    EXPECT_EQ(Resources::Load<int>("texts/hello"), nullptr);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0],
              "resource \"texts/none\" not found: looked for texts/none.num, texts/none.txt in " +
                  Root());
    EXPECT_EQ(errors[1],
              "resource path \"/etc/hostname\" is not a relative path below the resources folder; "
              "write it like "
              "\"Level/Map3\"");
    EXPECT_EQ(errors[2],
              "resource path \"texts/../../x\" is not a relative path below the resources folder; "
              "write it like "
              "\"Level/Map3\"");
    EXPECT_EQ(
        errors[3],
        "resource \"texts/hello\": no loader is registered for int resources; register one with "
        "Resources::RegisterLoader");
}

// The asynchronous loads behave alike whether a worker reads or the main thread reads at
// the frame boundary (the build without threads).
class AsyncLoadTest : public ResourcesTest, public ::testing::WithParamInterface<AsyncLoadMode> {
protected:
    // The mode is shared by the whole process, so the previous one is kept and put back for later
    // tests.
    AsyncLoadTest() : m_previousMode(Resources::GetAsyncLoadMode()) {
        Resources::SetAsyncLoadMode(GetParam());
    }
    ~AsyncLoadTest() override { Resources::SetAsyncLoadMode(m_previousMode); }
    AsyncLoadMode m_previousMode;
};

INSTANTIATE_TEST_SUITE_P(Modes, AsyncLoadTest,
                         ::testing::Values(AsyncLoadMode::WorkerThread, AsyncLoadMode::MainThread),
                         [](const auto& info) {
                             return info.param == AsyncLoadMode::MainThread
                                        ? std::string("MainThread")
                                        : std::string("WorkerThread");
                         });

// Loads a level the way the game panel does: asynchronously, in a routine, then clones it.
class TplLevelLoader : public Component {
public:
    std::string path;
    // The two frame numbers show that the routine resumed one frame after it asked.
    uint64_t askedFrame = 0;
    uint64_t resumedFrame = 0;
    // Starts true so that a routine that never ran fails the check instead of passing it.
    bool doneBeforeAwait = true;
    Ref<GameObject> level;
    std::shared_ptr<Template> asset;
    bool finished = false;

    void Start() override { StartRoutine(LoadLevel()); }

    // Runs up to the co_await inside Start, then suspends until the request is done. The coroutine
    // frame holds the request across the wait.
    Routine LoadLevel() {
        auto request = Resources::LoadAsync<Template>(path);
        askedFrame = GetWorld().GetTime().FrameCount();
        doneBeforeAwait = request->IsDone();
        co_await request;
        resumedFrame = GetWorld().GetTime().FrameCount();
        asset = request->Asset();
        // A failed load leaves level empty, yet finished is still set below, so a test can tell an
        // empty result from a routine that never resumed.
        if (asset) level = &Instantiate(*asset);
        finished = true;
    }
};

TEST_P(AsyncLoadTest, AsyncLoadCompletesAtTheNextFrameAndResumesTheAwaitingRoutine) {
    auto& loader = world.CreateObject("Panel").AddComponent<TplLevelLoader>();
    // Setting the path after AddComponent is early enough because Start runs in the first Step.
    loader.path = "Level/Map1";
    world.Step(0.02f);  // Start: the routine asks and suspends
    EXPECT_EQ(loader.askedFrame, 1u);
    EXPECT_FALSE(loader.doneBeforeAwait);
    EXPECT_FALSE(loader.finished);
    world.Step(0.02f);
    EXPECT_TRUE(loader.finished);
    EXPECT_EQ(loader.resumedFrame, 2u);
    ASSERT_TRUE(loader.level);
    EXPECT_EQ(loader.level->Name(), "Map1");
    EXPECT_TRUE(loader.level->GetComponentInChildren<TplMover>());
    // The async result is the cached one.
    EXPECT_EQ(loader.asset, Resources::Load<Template>("Level/Map1"));
    EXPECT_TRUE(errors.empty());
}

TEST_P(AsyncLoadTest, AsyncLoadOfACachedResourceStillCompletesNextFrame) {
    auto cached = Resources::Load<TextAsset>("texts/hello");
    auto request = Resources::LoadAsync<TextAsset>("texts/hello");
    // Even a cached asset is held back until the frame boundary, so callers see the same timing
    // whether or not the file was read before.
    EXPECT_FALSE(request->IsDone());
    world.Step(0.02f);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Asset(), cached);
    EXPECT_EQ(request->Path(), "texts/hello");
}

TEST_P(AsyncLoadTest, AsyncLoadOfAMissingOrBadFileCompletesEmptyWithOneError) {
    auto& missing = world.CreateObject("Panel").AddComponent<TplLevelLoader>();
    missing.path = "Level/Map99";
    // This request is made at once, while the panel asks only when Start runs in the first Step.
    // It therefore completes one step earlier, which fixes the order of the two errors below.
    auto broken = Resources::LoadAsync<Template>("Level/Broken");
    world.Step(0.02f);
    EXPECT_TRUE(broken->IsDone());
    EXPECT_EQ(broken->Asset(), nullptr);
    world.Step(0.02f);
    EXPECT_TRUE(missing.finished);
    EXPECT_FALSE(missing.level);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "Level/Broken.json: malformed JSON: line 4, column 18: syntax error while parsing "
              "object key - "
              "unexpected '}'; expected string literal");
    EXPECT_EQ(errors[1],
              "resource \"Level/Map99\" not found: looked for Level/Map99.json in " + Root());
}

// Where the loader runs: the main thread reads only at the boundary, never before.
struct TplThreadProbe {
    std::thread::id reader;
};

const bool s_probeLoader = [] {
    Resources::RegisterLoader<TplThreadProbe>({".txt"}, [](const std::filesystem::path&) {
        // The asset records which thread ran the loader. The file's content is ignored, but the
        // path must still lead to an existing .txt file.
        return std::make_shared<TplThreadProbe>(TplThreadProbe{std::this_thread::get_id()});
    });
    return true;
}();

TEST_P(AsyncLoadTest, TheReaderIsAWorkerOrTheWorldsOwnThread) {
    // Without this, the second mode could receive the probe cached by the first and see the wrong
    // thread's id.
    Resources::ClearCache();
    auto request = Resources::LoadAsync<TplThreadProbe>("texts/hello");
    world.Step(0.02f);
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->Asset());
    if (GetParam() == AsyncLoadMode::MainThread)
        EXPECT_EQ(request->Asset()->reader, std::this_thread::get_id());
    else
        EXPECT_NE(request->Asset()->reader, std::this_thread::get_id());
}

// A world that goes away with a load still due neither waits on nor runs a deferred read.
TEST_P(AsyncLoadTest, AWorldDestroyedWithALoadDueDropsIt) {
    // Makes the request need a real read instead of an asset cached by an earlier test.
    Resources::ClearCache();
    std::shared_ptr<ResourceRequest<TextAsset>> request;
    {
        World other;  // current while it lives
        request = Resources::LoadAsync<TextAsset>("texts/hello");
    }
    // The request outlives its world through the shared pointer but stays unfinished, so code
    // holding one must not assume that it will complete.
    EXPECT_FALSE(request->IsDone());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourcesTest, WorldsOnSeveralThreadsShareOneCopyOfAResource) {
    Resources::ClearCache();
    // Sized before the threads start and not resized afterwards, so each thread writes its own
    // element without a lock.
    std::vector<std::shared_ptr<Template>> loaded(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < loaded.size(); ++i) {
        // The index is captured by value because the loop changes it while threads are running.
        threads.emplace_back([&loaded, i] {
            World own;
            auto request = Resources::LoadAsync<Template>("Level/Map1");
            // The request completes at a boundary of the thread's own world, so that world has to
            // be stepped here before the asset is read.
            own.Step(0.02f);
            loaded[i] = request->Asset();
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(loaded[0]);
    for (auto& t : loaded) EXPECT_EQ(t, loaded[0]);
    EXPECT_EQ(Resources::Load<Template>("Level/Map1"), loaded[0]);
}

// Content made by the build sits in a folder of its own, searched after the root.
TEST_F(ResourcesTest, FurtherSearchRootsFillInWhatTheRootLacks) {
    EXPECT_EQ(Resources::SearchRoots(),
              (std::vector<std::filesystem::path>{Root(), Resources::DefaultGeneratedRoot()}));
    tapfall_test::TempFolder temp("roots");
    const std::filesystem::path extra = temp.Path();
    temp.Write("texts/made.txt", "made by the build");
    temp.Write("texts/hello.txt", "shadowed");
    temp.Write("texts/later.txt", "read on a worker");
    Resources::AddSearchRoot(extra);
    Resources::ClearCache();

    auto made = Resources::Load<TextAsset>("texts/made");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text, "made by the build");
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello")->text, "Hello, level authors.\n")
        << "the root wins over a further folder";
    auto request = Resources::LoadAsync<TextAsset>("texts/later");
    world.Step(0.02f);
    ASSERT_TRUE(request->IsDone() && request->Asset());
    EXPECT_EQ(request->Asset()->text, "read on a worker");
    EXPECT_EQ(Resources::Load<TextAsset>("texts/gone"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Level/Gone"), nullptr);

    // The files stay: once the folder is no longer searched, nothing in it is found.
    Resources::RemoveSearchRoot(extra);
    Resources::ClearCache();
    EXPECT_EQ(Resources::Load<TextAsset>("texts/made"), nullptr);
    ASSERT_EQ(errors.size(), 3u);
    // A further folder is named where it holds the resource's folder.
    EXPECT_EQ(errors[0], "resource \"texts/gone\" not found: looked for texts/gone.txt in " +
                             Root() + " and " + extra.string());
    EXPECT_EQ(errors[1],
              "resource \"Level/Gone\" not found: looked for Level/Gone.txt in " + Root());
    EXPECT_EQ(errors[2],
              "resource \"texts/made\" not found: looked for texts/made.txt in " + Root());
}

// A folder of a player's own files stands in for one folder: what it holds wins over the
// root, what it lacks is found as before, and no other folder is looked for in it.
TEST_F(ResourcesTest, AStandInFolderWinsForItsFolderOnly) {
    tapfall_test::TempFolder temp("overlay");
    temp.Write("other.txt", "mine");
    Resources::SetOverlay("texts", temp.Path());
    EXPECT_EQ(Resources::Load<TextAsset>("texts/other")->text, "mine");
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello")->text, "Hello, level authors.\n")
        << "a file the stand-in lacks comes from the root";
    temp.Write("hello.txt", "my own");
    Resources::ClearCache();
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello")->text, "my own");
    EXPECT_EQ(Resources::Load<TextAsset>("other"), nullptr) << "the stand-in is for texts/ only";
    Resources::SetOverlay("texts", {});
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello")->text, "Hello, level authors.\n");
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
