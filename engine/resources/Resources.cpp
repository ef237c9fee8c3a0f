#include "engine/resources/Resources.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <typeindex>
#include <utility>

#include "engine/core/Console.h"
#include "engine/core/Task.h"
#include "engine/core/World.h"
#include "engine/resources/RegularFile.h"
#include "engine/resources/Template.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

struct Loader {
    std::string typeName;
    std::vector<std::string> extensions;
    Resources::LoadFunction load;
};

struct LoadResult {
    std::shared_ptr<void> asset;
    std::string error;
};

// Worlds may run on several threads (tools), and asynchronous loads read on workers, so
// everything shared here is behind one lock. Loaders themselves run outside it.
struct Registry {
    std::mutex mutex;
    std::map<std::type_index, Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    fs::path root;
    bool rootSet = false;
    std::vector<fs::path> extraRoots;
    bool extraRootsSet = false;
    std::vector<std::pair<std::string, fs::path>> overlays;
    AsyncLoadMode asyncMode = AsyncLoadMode::WorkerThread;
};

Registry& State() {
    static Registry registry;
    return registry;
}

// Outside files all the same: the resources folder may hold anything a player put there.
// A level is a few kilobytes and the largest scene a few hundred; language tables are
// text a translator writes. Each limit leaves a hundred times the room needed.
constexpr FileKind kTextResource{"text resource", 1 << 20};
constexpr FileKind kTemplateFile{"template", 16 << 20};

// Paths are written with "/" and stay inside the root: data never reaches other files.
bool IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    if (path.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Finds the file and runs the loader; safe on any thread.
// A further root is named in a not-found message only when it holds the resource's
// folder: that is where the file was plausibly expected.
bool HoldsFolderOf(const fs::path& root, const std::string& path) {
    size_t slash = path.rfind('/');
    std::error_code ec;
    return fs::is_directory(slash == std::string::npos ? root : root / path.substr(0, slash), ec);
}

LoadResult LoadFromDisk(const std::string& path, const std::type_info& type,
                        const std::vector<fs::path>& roots) {
    Loader loader;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        auto it = state.loaders.find(type);
        if (it == state.loaders.end()) {
            return {nullptr, "resource \"" + path + "\": no loader is registered for " +
                                 SimpleTypeName(type) +
                                 " resources; register one with Resources::RegisterLoader"};
        }
        loader = it->second;
    }
    if (!IsSafeResourcePath(path)) {
        return {nullptr, "resource path \"" + path +
                             "\" is not a relative path below the resources folder; write it like "
                             "\"Level/Map3\""};
    }
    // A folder standing in for one folder of resources is searched before every root.
    std::vector<std::pair<fs::path, std::string>> overlays;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        for (const auto& [prefix, folder] : state.overlays)
            if (path.size() > prefix.size() + 1 && path.starts_with(prefix) &&
                path[prefix.size()] == '/')
                overlays.emplace_back(folder, path.substr(prefix.size() + 1));
    }
    std::vector<std::string> tried;
    for (size_t r = 0; r < overlays.size() + roots.size(); ++r) {
        const bool overlay = r < overlays.size();
        const fs::path& root = overlay ? overlays[r].first : roots[r - overlays.size()];
        for (const std::string& extension : loader.extensions) {
            std::string name = overlay ? overlays[r].second : path;
            bool hasExtension = name.size() > extension.size() && name.ends_with(extension);
            if (!hasExtension) name += extension;
            fs::path file = root / fs::path(name);
            // Whatever is there is the resource: a pipe or a folder under its name is an
            // error the loader's read names, not a resource that is missing.
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                if (r == overlays.size()) tried.push_back(name);
                continue;
            }
            ResourceFile resource{file, path, name};
            try {
                auto asset = loader.load(resource);
                if (!asset)
                    return {nullptr,
                            name + ": the " + loader.typeName + " loader could not read it"};
                return {std::move(asset), {}};
            } catch (const TemplateError& e) {
                return {nullptr, e.what()};  // already names the file and the place
            } catch (const RegularFileError& e) {
                return {nullptr, "resource \"" + path + "\": " + e.what()};
            } catch (const std::bad_alloc&) {
                return {nullptr, name + ": there is not enough memory to load it"};
            } catch (const std::exception& e) {
                return {nullptr, name + ": " + e.what()};
            }
        }
    }
    std::string list;
    for (size_t i = 0; i < tried.size(); ++i) list += (i ? ", " : "") + tried[i];
    std::string folders = roots.empty() ? std::string("no folder") : roots.front().string();
    for (size_t r = 1; r < roots.size(); ++r)
        if (HoldsFolderOf(roots[r], path)) folders += " and " + roots[r].string();
    return {nullptr, "resource \"" + path + "\" not found: looked for " + list + " in " + folders};
}

// "Level/Map3" and "Level/Map3.json" are one resource, cached once.
std::string CacheKey(std::string_view path, const std::type_info& type) {
    std::string key(path);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (auto it = state.loaders.find(type); it != state.loaders.end())
        for (const std::string& extension : it->second.extensions)
            if (key.size() > extension.size() && key.ends_with(extension))
                return key.substr(0, key.size() - extension.size());
    return key;
}

std::shared_ptr<void> FindCached(const std::string& path, const std::type_info& type) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.cache.find({std::type_index(type), path});
    return it == state.cache.end() ? nullptr : it->second;
}

// Keeps the first copy when two loads of one resource race, so every holder shares one.
std::shared_ptr<void> StoreCached(const std::string& path, const std::type_info& type,
                                  std::shared_ptr<void> asset) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto [it, inserted] =
        state.cache.emplace(std::make_pair(std::type_index(type), path), std::move(asset));
    return it->second;
}

const bool s_builtInLoaders = [] {
    Resources::RegisterLoader<TextAsset>({".txt"}, [](const fs::path& file) {
        return std::make_shared<TextAsset>(TextAsset{RegularFile::ReadAll(file, kTextResource)});
    });
    Resources::RegisterLoader<Template>({".json"}, [](const ResourceFile& file) {
        return Template::Parse(RegularFile::ReadAll(file.file, kTemplateFile), file.name);
    });
    return true;
}();

}  // namespace

// Finishes asynchronous loads at frame boundaries, before anything of the frame runs.
class ResourceLoadSystem : public WorldSystem {
public:
    explicit ResourceLoadSystem(World& world) : m_world(world) {}
    ~ResourceLoadSystem() override {
        // A worker may still hold the request's data; a deferred read is simply dropped.
        for (auto& p : m_pending)
            if (p.work.valid() &&
                p.work.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
                p.work.wait();
    }
    int Order() const override { return -1000; }

    void Add(std::shared_ptr<ResourceRequestBase> request, std::string key,
             const std::type_info& type, std::future<LoadResult> work,
             std::shared_ptr<void> cached) {
        m_pending.push_back(Pending{std::move(request), std::move(key), &type,
                                    m_world.GetTime().FrameCount(), std::move(work),
                                    std::move(cached)});
    }

    void BeforeUpdate(float) override {
        uint64_t frame = m_world.GetTime().FrameCount();
        std::vector<Pending> due;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->askedInFrame < frame) {
                due.push_back(std::move(*it));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (Pending& p : due) {
            std::shared_ptr<void> asset = std::move(p.cached);
            if (!asset) {
                LoadResult result = p.work.get();
                if (result.asset)
                    asset = StoreCached(p.key, *p.type, std::move(result.asset));
                else
                    Console::Error(result.error);
            }
            p.request->m_asset = std::move(asset);
            p.request->m_done = true;
        }
    }

private:
    struct Pending {
        std::shared_ptr<ResourceRequestBase> request;
        std::string key;
        const std::type_info* type;
        uint64_t askedInFrame;
        std::future<LoadResult> work;
        std::shared_ptr<void> cached;
    };
    World& m_world;
    std::vector<Pending> m_pending;
};

namespace {
// folder/resources beside the executable, where the build links and generates content;
// the same below the working directory when the executable has none there (a copied or
// installed program run from a data folder).
fs::path ResourcesBesideExecutable(const char* folder) {
    fs::path relative = fs::path(folder) / "resources";
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / relative;
        if (fs::is_directory(beside, ec)) return beside;
    }
    return relative;
}
}  // namespace

fs::path Resources::DefaultRoot() {
    return ResourcesBesideExecutable("content");
}

void Resources::SetRoot(fs::path root) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.root = std::move(root);
    state.rootSet = true;
    state.cache.clear();
}

fs::path Resources::Root() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.rootSet) {
        state.root = DefaultRoot();
        state.rootSet = true;
    }
    return state.root;
}

fs::path Resources::DefaultGeneratedRoot() {
    return ResourcesBesideExecutable("generated");
}

// The default further root is looked up at first use, like the root.
static std::vector<fs::path>& ExtraRootsLocked(Registry& state) {
    if (!state.extraRootsSet) {
        state.extraRoots = {Resources::DefaultGeneratedRoot()};
        state.extraRootsSet = true;
    }
    return state.extraRoots;
}

void Resources::AddSearchRoot(fs::path root) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    ExtraRootsLocked(state).push_back(std::move(root));
}

void Resources::RemoveSearchRoot(const fs::path& root) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(ExtraRootsLocked(state), root);
}

void Resources::SetOverlay(std::string folder, fs::path standIn) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.overlays, [&](const auto& o) { return o.first == folder; });
    if (!standIn.empty()) state.overlays.emplace_back(std::move(folder), std::move(standIn));
    state.cache.clear();
}

std::vector<fs::path> Resources::SearchRoots() {
    std::vector<fs::path> roots{Root()};
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto& extra = ExtraRootsLocked(state);
    roots.insert(roots.end(), extra.begin(), extra.end());
    return roots;
}

void Resources::RegisterLoaderUntyped(const std::type_info& type, std::string typeName,
                                      std::vector<std::string> extensions, LoadFunction load) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.loaders.count(type))
        throw std::logic_error("a loader for " + typeName + " resources is registered twice");
    state.loaders[type] = Loader{std::move(typeName), std::move(extensions), std::move(load)};
}

bool Resources::HasLoader(const std::type_info& type) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.loaders.count(type) > 0;
}

std::shared_ptr<void> Resources::TryLoad(std::string_view path, const std::type_info& type,
                                         std::string& error) {
    std::string key = CacheKey(path, type);
    if (auto cached = FindCached(key, type)) return cached;
    LoadResult result = LoadFromDisk(std::string(path), type, SearchRoots());
    if (!result.asset) {
        error = std::move(result.error);
        return nullptr;
    }
    return StoreCached(key, type, std::move(result.asset));
}

std::shared_ptr<void> Resources::LoadLogged(std::string_view path, const std::type_info& type) {
    std::string error;
    auto asset = TryLoad(path, type, error);
    if (!asset) Console::Error(error);
    return asset;
}

void Resources::StartAsync(std::shared_ptr<ResourceRequestBase> request, std::string_view path,
                           const std::type_info& type) {
    request->m_path = std::string(path);
    auto& system = World::Current().GetSystem<ResourceLoadSystem>();
    std::string key = CacheKey(path, type);
    if (auto cached = FindCached(key, type)) {
        system.Add(std::move(request), std::move(key), type, {}, std::move(cached));
        return;
    }
    // Deferred work runs inside the future's get(), at the frame boundary that completes
    // the request: so does a worker's when the system has no thread to give.
    auto read = [path = request->m_path, &type, roots = SearchRoots()] {
        return LoadFromDisk(path, type, roots);
    };
    std::future<LoadResult> work = GetAsyncLoadMode() == AsyncLoadMode::MainThread
                                       ? std::async(std::launch::deferred, std::move(read))
                                       : StartTask(std::move(read));
    system.Add(std::move(request), std::move(key), type, std::move(work), nullptr);
}

void Resources::ClearCache() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.cache.clear();
}

void Resources::SetAsyncLoadMode(AsyncLoadMode mode) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.asyncMode = mode;
}

AsyncLoadMode Resources::GetAsyncLoadMode() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.asyncMode;
}

}  // namespace engine
