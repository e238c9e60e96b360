/*
 * Reads shader files by name, keeps them in one map shared by all threads, and puts together the
 * text of each stage. Find does the lookup and the loading under a single lock; NeedsBackdrop goes
 * through it, so asking about a shader may read its file.
 */
#include "engine/render/ShaderSource.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace Engine {
namespace {

std::map<std::string, std::shared_ptr<const ShaderSource>>& Cache() {
    static std::map<std::string, std::shared_ptr<const ShaderSource>> cache;
    return cache;
}

// The window's renderer compiles on the thread that opens the window while
// the main thread lays out the first scene's interface, which asks which
// shaders sample what lies behind them.
std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

// A name becomes part of a path below the shaders folder, so a leading slash and dots are refused;
// subfolders such as "ui/blur" pass.
bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == ' ')) return false;
    return true;
}

} // namespace

// The lock is held while the file is read, so two threads asking for the same name cause one read
// and share one object.
std::shared_ptr<const ShaderSource> ShaderSource::Find(const std::string& name) {
    std::lock_guard lock(CacheMutex());
    auto& cache = Cache();
    if (const auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<ShaderSource> found;
    if (!SafeName(name)) {
        Log::Warning("Shader name '" + name + "' is not a valid shader name.");
    } else {
        const auto file = Paths::AssetsPath() / "shaders" / (name + ".glsl");
        std::ifstream in(file);
        if (!in) {
            Log::Warning("Shader '" + name + "' not found (" + file.string() + ").");
        } else {
            std::ostringstream ss;
            ss << in.rdbuf();
            found = std::make_shared<ShaderSource>();
            found->name = name;
            found->body = ss.str();
            // This is a plain text search: a precision qualifier or an extra space in the
            // declaration would go unnoticed, and a commented-out declaration would count.
            found->backdrop = found->body.find("uniform sampler2D _BackdropTex") != std::string::npos;
        }
    }
    cache[name] = found; // a missing shader warns once
    return found;
}

bool ShaderSource::NeedsBackdrop(const std::string& name) {
    const auto s = Find(name);
    return s && s->backdrop;
}

void ShaderSource::ClearCache() {
    std::lock_guard lock(CacheMutex());
    Cache().clear();
}

std::string ShaderSource::StageText(bool vertex, bool gles) const {
    std::string out = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    out += vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    // GLSL wants #version first, so lines are put ahead of the body; restarting the count makes
    // compile errors match the file's own line numbers.
    out += "#line 1\n";
    out += body;
    return out;
}

} // namespace Engine
