#pragma once
// Resources by path: files below the resources folder, loaded by type and cached.
//
// A resource path such as "Level/Map3", "il8n/English" or "1/3" names a file below the
// root without its extension; each resource type tries its own extensions (Template:
// .json, TextAsset: .txt; the renderer adds .png for sprites, audio adds .wav for clips).
//
//   auto table = engine::Resources::Load<engine::TextAsset>("il8n/English");
//
//   auto request = engine::Resources::LoadAsync<engine::Template>("Level/Map3");
//   co_await request;                  // in a routine: done at the next frame boundary
//   if (auto level = request->Asset()) engine::Instantiate(*level);
//
// A missing or unreadable resource gives nullptr and one console error naming the path
// and the folders searched. Loaded resources stay cached by path and type.
//
// Other layers add their types without this folder knowing them:
//
//   engine::Resources::RegisterLoader<Sprite>({".png"}, [](const std::filesystem::path& file) {
//       return LoadSpriteFromPng(file);    // throw on bad data; the message names the problem
//   });
//
// Loaders run on a worker thread for asynchronous loads (or on the main thread at the
// frame boundary where the load comes due, where there are no threads): they read and
// decode their file and never touch a World.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/TypeName.h"
#include "engine/routine/Routine.h"

namespace engine {

// The text of a .txt resource, as stored (UTF-8, line ends untouched).
struct TextAsset {
    std::string text;
};

// The file a loader reads, with the names used in error messages.
struct ResourceFile {
    std::filesystem::path file;  // the file on disk
    std::string path;            // the resource path asked for: "Level/Map3"
    std::string name;            // the file below the root: "Level/Map3.json"
};

// An asynchronous load. It completes at the first frame boundary after the frame in which
// it was asked for (waiting for the worker there if it is still reading), so the number
// of frames a load takes never depends on the machine.
class ResourceRequestBase : public AsyncOperation {
public:
    bool IsDone() const override { return m_done; }
    const std::string& Path() const { return m_path; }

protected:
    std::shared_ptr<void> AssetUntyped() const { return m_asset; }

private:
    friend class Resources;
    friend class ResourceLoadSystem;
    std::string m_path;
    std::shared_ptr<void> m_asset;
    bool m_done = false;
};

template <class T>
class ResourceRequest : public ResourceRequestBase {
public:
    // The loaded resource once done; nullptr before, and when it was missing or bad.
    std::shared_ptr<T> Asset() const { return std::static_pointer_cast<T>(AssetUntyped()); }
};

// Where asynchronous loads read their files. Either way a load completes at the first
// frame boundary after the frame that asked for it, with the same result and errors.
enum class AsyncLoadMode {
    WorkerThread,  // reading starts at once on a thread of its own
    MainThread,    // read at that frame boundary on the world's thread: for builds without
                   // threads, where a worker would never run and the page would wait on it
};

class Resources {
public:
    using LoadFunction = std::function<std::shared_ptr<void>(const ResourceFile&)>;

    // The folder resource paths start from. By default content/resources beside the
    // executable (falling back to the working directory); changing it empties the cache.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();
    static std::filesystem::path DefaultRoot();

    // Further folders searched, in order, for what the root does not hold: content made
    // by the build (the generated sounds) lives in the build tree, not beside the data
    // in the source tree. By default generated/resources beside the executable (falling
    // back to the working directory). The root always wins; SetRoot leaves these alone.
    static void AddSearchRoot(std::filesystem::path root);
    static void RemoveSearchRoot(const std::filesystem::path& root);
    // A folder that stands in for one folder of resources: with SetOverlay("Level", dir),
    // "Level/Map3" is dir/Map3.json when that file exists, and found as usual when it does
    // not (a player's own levels beside the shipped ones). An empty stand-in removes it.
    static void SetOverlay(std::string folder, std::filesystem::path standIn);
    // The root, then the further folders in the order they were added.
    static std::vector<std::filesystem::path> SearchRoots();
    static std::filesystem::path DefaultGeneratedRoot();

    // Adds the loader of T for files with these extensions (tried in this order). The
    // function takes a std::filesystem::path or a ResourceFile and returns shared_ptr<T>.
    template <class T, class F>
    static void RegisterLoader(const std::vector<std::string>& extensions, F load) {
        RegisterLoaderUntyped(
            typeid(T), TypeName<T>(), extensions,
            [load = std::move(load)](const ResourceFile& file) -> std::shared_ptr<void> {
                if constexpr (std::is_invocable_v<F&, const ResourceFile&>)
                    return std::shared_ptr<T>(load(file));
                else
                    return std::shared_ptr<T>(load(file.file));
            });
    }
    static bool HasLoader(const std::type_info& type);

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadLogged(path, typeid(T)));
    }

    // Starts reading now on a worker thread (see AsyncLoadMode); the request completes on
    // the current world's next frame.
    template <class T>
    static std::shared_ptr<ResourceRequest<T>> LoadAsync(std::string_view path) {
        auto request = std::make_shared<ResourceRequest<T>>();
        StartAsync(request, path, typeid(T));
        return request;
    }

    // Load without logging: nullptr with the reason in `error`.
    static std::shared_ptr<void> TryLoad(std::string_view path, const std::type_info& type,
                                         std::string& error);

    // Forgets every cached resource (holders keep theirs).
    static void ClearCache();

    // Applies to loads started from now on. WorkerThread unless the application chose.
    static void SetAsyncLoadMode(AsyncLoadMode mode);
    static AsyncLoadMode GetAsyncLoadMode();

private:
    static void RegisterLoaderUntyped(const std::type_info& type, std::string typeName,
                                      std::vector<std::string> extensions, LoadFunction load);
    static std::shared_ptr<void> LoadLogged(std::string_view path, const std::type_info& type);
    static void StartAsync(std::shared_ptr<ResourceRequestBase> request, std::string_view path,
                           const std::type_info& type);
};

}  // namespace engine
