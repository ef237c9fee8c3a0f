/*
 * Turns UTF-8 labels into lines of text that fit a box, and those lines into RGBA pixels, using
 * SDL_ttf. LayOutText settles the font file, the pixel size and the line breaks; RasterizeLayout
 * then asks for that same file and size and draws the lines it was handed, without measuring or
 * wrapping again. RasterizeText chains the two, and MissingGlyphs answers which characters a font
 * lacks. They share one FontLibrary, which keeps opened fonts and remembers which problems were
 * already reported. It takes no lock, so callers have to stay on one thread.
 */
#include "engine/ui/FontRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/app/SystemError.h"
#include "engine/core/Console.h"
#include "engine/resources/Resources.h"
#include "engine/ui/LineBreak.h"

namespace engine {

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";  // U+2026, in every font the build makes

// Why a font file did not open, in the system's words where it refused the file, and
// what to do only where that fits: a file too many open files or memory kept out is not
// a file the build must make again.
std::string WhyNotOpen(const std::string& file) {
    // The file is opened only to learn why it was refused. O_NONBLOCK keeps a named pipe at this
    // path from stalling the game, and O_NOCTTY keeps a terminal device from becoming the
    // controlling one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Copied at once, since later calls may overwrite errno.
        const int error = errno;
        std::string text = SystemErrorText(error);
        if (error == ENOENT)
            return text +
                   " (install the Debian package fonts-dejavu-core, or build the game "
                   "again so that it cuts its fonts)";
        return text;
    }
    ::close(fd);
    // The system can open the file, so the refusal came from the font library. Its message is
    // still the one left by the failed TTF_OpenFont, which is why this has to run right after that
    // failure.
    const char* library = TTF_GetError();
    return std::string("it is not a font the font library reads (") +
           (library && *library ? library : "unknown reason") +
           "); build the game again so that it cuts its fonts";
}

// Fonts by file and pixel size, opened on first use and closed (with the library) at exit.
class FontLibrary {
public:
    // Fonts are closed before TTF_Quit, because closing one needs the library still running.
    ~FontLibrary() {
        for (auto& [key, font] : m_fonts) TTF_CloseFont(font);
        if (m_initialised) TTF_Quit();
    }

    // Gives the cached font or opens it. The library keeps ownership, so callers must not close
    // what they get. Null means that the library did not start, the path is empty or the file did
    // not open. A failed open is not cached: a later call tries the file again, but without a
    // second message.
    TTF_Font* Get(const std::string& file, int pixelSize) {
        const auto key = std::make_pair(file, pixelSize);
        if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
        if (!m_initialised) {
            // A failed start is final for the run, so the error below is printed once and not for
            // every label.
            if (m_initFailed) return nullptr;
            if (TTF_Init() != 0) {
                m_initFailed = true;
                Console::Error(
                    std::string("text cannot be drawn: the font library did not start (") +
                    TTF_GetError() + ")");
                return nullptr;
            }
            m_initialised = true;
        }
        // Passed over silently: LayOutText reports an empty path itself, by the font's name.
        if (file.empty()) return nullptr;
        TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
        if (!font) {
            // Keyed by file alone, so trying a bad file at several sizes still gives one message.
            if (m_openReported.insert(file).second) {
                Console::Error("the font " + file + " does not open: " + WhyNotOpen(file) +
                               "; its texts are drawn in another font");
            }
            return nullptr;
        }
        m_fonts.emplace(key, font);
        return font;
    }

    // Reports a character no font has once per character.
    bool FirstReport(char32_t c) { return m_missingReported.insert(c).second; }
    // Reports a font name with no file once per name.
    bool FirstMissingName(const std::string& name) { return m_namesReported.insert(name).second; }

private:
    // One file at two sizes makes two entries, as an opened font has a fixed size.
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
    bool m_initialised = false;
    bool m_initFailed = false;
    std::set<std::string> m_openReported;
    std::set<char32_t> m_missingReported;
    std::set<std::string> m_namesReported;
};

FontLibrary& Library() {
    static FontLibrary library;
    return library;
}

// Appends one code point as one to four bytes. For example U+2026 takes the three-byte branch and
// gives E2 80 A6, the bytes of kEllipsis.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Width in pixels; 0 for an empty text and also when measuring fails.
int Width(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string TrimEnd(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The longest start of `line` that fits `width` with an ellipsis after it.
std::string CutToWidth(TTF_Font* font, const std::string& line, int width) {
    // With a width of 100 and an ellipsis of 12, the text gets 88. When the ellipsis alone is
    // wider than the width, the room is 0 rather than negative.
    const int room = std::max(0, width - Width(font, kEllipsis));
    int extent = 0, count = 0;
    if (TTF_MeasureUTF8(font, line.c_str(), room, &extent, &count) != 0) count = 0;
    // count is in characters: walk that many.
    size_t bytes = 0;
    for (int k = 0; k < count && bytes < line.size(); ++k) NextChar(line, bytes);
    return TrimEnd(line.substr(0, bytes)) + kEllipsis;
}

// Directory order is unspecified, so each folder's files are sorted to make the fallback choice
// repeatable. Earlier search roots come first and the system font last. Folders that do not exist
// are skipped.
std::vector<std::string> KnownFontFiles() {
    std::vector<std::string> files;
    for (const std::filesystem::path& root : Resources::SearchRoots()) {
        std::error_code ec;
        const std::filesystem::path folder = root / "fonts";
        if (!std::filesystem::is_directory(folder, ec)) continue;
        std::vector<std::string> here;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".ttf" || ext == ".otf") here.push_back(entry.path().string());
        }
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(SystemFontPath(), ec)) files.push_back(SystemFontPath());
    return files;
}

// Control characters count as present. A line feed only splits the text and a carriage return is
// dropped, so neither may push a label into another font.
bool Provides(TTF_Font* font, char32_t c) {
    // Phrase marks only say where a line may break; they are never drawn.
    return c < 0x20 || c == 0x7F || c == kPhraseMark || TTF_GlyphIsProvided32(font, c);
}

// Each missing character once, in order of first appearance; an empty result means the font can
// draw the whole text.
std::vector<char32_t> Missing(TTF_Font* font, std::string_view text) {
    std::vector<char32_t> missing;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        if (!Provides(font, c) && std::find(missing.begin(), missing.end(), c) == missing.end())
            missing.push_back(c);
    }
    return missing;
}

std::string Hex(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    return buffer;
}

// The size the glyph checks open fonts at; any size answers alike.
constexpr int kProbeSize = 16;

}  // namespace

// A font that cannot be opened lacks everything, so every distinct character from the space
// upwards is returned.
std::vector<char32_t> MissingGlyphs(const std::string& font, std::string_view utf8) {
    TTF_Font* face = Library().Get(FontFile(font), kProbeSize);
    if (!face) {
        std::vector<char32_t> all;
        for (size_t i = 0; i < utf8.size();) {
            const char32_t c = NextChar(utf8, i);
            if (c >= 0x20 && std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
        }
        return all;
    }
    return Missing(face, utf8);
}

// Works in a fixed order: bound the text, choose a font, drop what it cannot draw, split into
// paragraphs, search for a size, then cut lines that are still too wide. The font comes before the
// size because every measurement depends on it. An empty text, a size below 1 or no usable font
// gives a layout without lines, which RasterizeLayout turns into no image.
TextLayout LayOutText(const TextLayoutRequest& request) {
    TextLayout layout;
    if (request.utf8.empty() || request.pixelSize < 1) return layout;

    // Whatever the text, a label lays out a bounded amount of it.
    std::string_view bounded = request.utf8;
    if (bounded.size() > kMaxLabelBytes) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. If a
        // three-byte character starts one byte before the limit, the cut moves back by one and the
        // whole character goes.
        size_t cut = kMaxLabelBytes;
        while (cut > 0 && (static_cast<unsigned char>(bounded[cut]) & 0xC0) == 0x80) --cut;
        bounded = bounded.substr(0, cut);
        layout.shortened = true;
    }

    // The asked-for font when it has every character, else the first known one that does.
    // A font that is missing or does not open costs only itself: its texts are drawn in
    // the default font, or the system's, as for a character it lacks.
    std::string file = FontFile(request.font);
    TTF_Font* probe = Library().Get(file, kProbeSize);
    if (!probe) {
        // Only an unknown name is reported here; a file that exists but does not open was already
        // reported by Get.
        if (file.empty() && Library().FirstMissingName(request.font))
            Console::Error("the font \"" + request.font + "\" is not among the game's fonts (" +
                           "fonts/" + request.font +
                           ".ttf or .otf in the resources); its texts are drawn in another font");
        for (const std::string& other : {DefaultFontPath(), SystemFontPath()}) {
            if (other == file) continue;
            if ((probe = Library().Get(other, kProbeSize))) {
                file = other;
                break;
            }
        }
    }
    // With no font open the list stays empty, and the search below is skipped.
    std::vector<char32_t> missing = probe ? Missing(probe, bounded) : std::vector<char32_t>{};
    if (!missing.empty()) {
        // A label is drawn in a single font, so a candidate has to cover all of it. If none does,
        // the font found above stays and only the characters it lacks are left out.
        for (const std::string& other : KnownFontFiles()) {
            if (other == file) continue;
            TTF_Font* candidate = Library().Get(other, kProbeSize);
            if (candidate && Missing(candidate, bounded).empty()) {
                file = other;
                missing.clear();
                break;
            }
        }
    }
    std::string text;
    text.reserve(bounded.size());
    for (size_t i = 0; i < bounded.size();) {
        const char32_t c = NextChar(bounded, i);
        if (c == '\r') continue;
        if (std::find(missing.begin(), missing.end(), c) != missing.end()) {
            if (Library().FirstReport(c))
                Console::Error("the character " + Hex(c) +
                               " is in no font the game has, so it is left out; add it to a "
                               "language table so that the build keeps its glyph");
            continue;
        }
        AppendUtf8(text, c);
    }

    std::vector<std::string> paragraphs;
    // The test is <= so that an empty text still gives one empty paragraph; the height formula
    // below relies on having at least one line. "a\n" gives "a" and "", and the latter is removed
    // after the loop.
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = std::min(text.find('\n', begin), text.size());
        if (int(paragraphs.size()) == kMaxLabelLines) {
            layout.shortened = true;
            break;
        }
        paragraphs.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    // A trailing line feed adds no line.
    if (paragraphs.size() > 1 && paragraphs.back().empty()) paragraphs.pop_back();

    layout.fontFile = file;
    struct Trial {
        std::vector<std::string> lines;
        int width = 0;
        int height = 0;
        bool fits = false;
    };
    // Lays out every paragraph at one size and leaves `layout` untouched, so the search can
    // discard a trial. Gives nothing when the font does not open at that size.
    auto tryAt = [&](int size) -> std::optional<Trial> {
        TTF_Font* font = Library().Get(file, size);
        if (!font) return std::nullopt;
        Trial trial;
        for (const std::string& paragraph : paragraphs) {
            // The width is taken without the phrase marks, which are not drawn, while WrapLines
            // gets the paragraph with them, since they say where it may break.
            const std::string plain = WithoutPhraseMarks(paragraph);
            const bool narrow = request.boxWidth > 0 && Width(font, plain) > request.boxWidth;
            if (request.wrap && narrow) {
                const auto measure = [font](const std::string& line) { return Width(font, line); };
                for (std::string& line : WrapLines(paragraph, request.boxWidth, measure))
                    trial.lines.push_back(std::move(line));
            } else {
                trial.lines.push_back(plain);
            }
        }
        if (int(trial.lines.size()) > kMaxLabelLines) trial.lines.resize(size_t(kMaxLabelLines));
        for (const std::string& line : trial.lines)
            trial.width = std::max(trial.width, Width(font, line));
        // The last line counts with its full height, not the line skip: three lines with a skip of
        // 20 and a height of 18 take 2 * 20 + 18 = 58.
        trial.height = TTF_FontLineSkip(font) * int(trial.lines.size() - 1) + TTF_FontHeight(font);
        trial.fits = (request.boxWidth <= 0 || trial.width <= request.boxWidth) &&
                     (request.boxHeight <= 0 || trial.height <= request.boxHeight);
        return trial;
    };

    const int largest = request.pixelSize;
    // Without a minimum both ends are equal and no search takes place. A minimum above the
    // asked-for size is lowered to it.
    const int smallest =
        std::clamp(request.minPixelSize > 0 ? request.minPixelSize : largest, 1, largest);
    std::optional<Trial> chosen = tryAt(largest);
    if (!chosen) return TextLayout{};
    int size = largest;
    if (!chosen->fits && smallest < largest) {
        // The largest size that fits, found by halving: fitting only gets easier as the
        // size goes down.
        int low = smallest, high = largest - 1;
        std::optional<Trial> best;
        int bestSize = 0;
        // Asked for 40 with a minimum of 10, where 30 is the largest that fits, this tries 24, 32,
        // 28, 30 and 31 and keeps 30. The asked-for size is left out because it has just failed.
        while (low <= high) {
            const int mid = (low + high) / 2;
            std::optional<Trial> trial = tryAt(mid);
            // A size at which the font does not open is treated like one that is too large.
            if (trial && trial->fits) {
                best = std::move(trial);
                bestSize = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        if (best) {
            chosen = std::move(best);
            size = bestSize;
        } else {
            // Nothing fits, so the smallest size is used; lines too wide for the box are cut
            // below, while excess height stays.
            chosen = tryAt(smallest);
            size = smallest;
            if (!chosen) return TextLayout{};
        }
    }

    TTF_Font* font = Library().Get(file, size);
    // The line limit holds without a box too, which bounds the width of the image made later.
    const int limit =
        request.boxWidth > 0 ? std::min(request.boxWidth, kMaxLinePixels) : kMaxLinePixels;
    layout.pixelSize = size;
    // Tells whether the text fitted before any cutting, so it stays false for a label that an
    // ellipsis then brings within its box.
    layout.fits = chosen->fits;
    layout.width = 0;
    for (std::string& line : chosen->lines) {
        if (Width(font, line) > limit) {
            line = CutToWidth(font, line, limit);
            layout.shortened = true;
        }
        // Measured afresh, because a cut line is narrower than the width found in the trial.
        layout.width = std::max(layout.width, Width(font, line));
    }
    layout.lines = std::move(chosen->lines);
    layout.height = chosen->height;
    return layout;
}

// Draws a layout into an image of exactly its width and height. Gives nothing when there are no
// lines, when the lines have no width or when the font does not open.
std::optional<RasterizedText> RasterizeLayout(const TextLayout& layout, LineAlign align) {
    if (layout.lines.empty() || layout.width <= 0 || layout.pixelSize < 1) return std::nullopt;
    TTF_Font* font = Library().Get(layout.fontFile, layout.pixelSize);
    if (!font) return std::nullopt;
    const int skip = TTF_FontLineSkip(font);
    RasterizedText out;
    out.width = layout.width;
    out.height = layout.height;
    // All zero means transparent, so whatever no line covers stays see-through.
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    for (size_t n = 0; n < layout.lines.size(); ++n) {
        const std::string& line = layout.lines[n];
        // An empty line needs no drawing but keeps its place, as the row offset comes from its
        // index.
        if (line.empty()) continue;
        // Rendered in white with the glyph coverage in alpha, so multiplying by a colour later
        // gives text of that colour.
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) {
            Console::Error("the text \"" + line.substr(0, 80) +
                           "\" could not be rendered: " + TTF_GetError());
            // Only this line is lost; the others are still drawn.
            continue;
        }
        // Bytes R, G, B, A in memory order, as the texture wants them.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) {
            Console::Error("the text \"" + line.substr(0, 80) +
                           "\" could not be converted: " + SDL_GetError());
            continue;
        }
        // Keeps the row copy inside the image should the rendered line come out wider than it
        // measured.
        const int w = std::min(rgba->w, out.width);
        const int x0 = align == LineAlign::Left    ? 0
                       : align == LineAlign::Right ? out.width - w
                                                   : (out.width - w) / 2;
        const int y0 = int(n) * skip;
        if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        // Copied row by row because the surface's pitch may include padding, while the output rows
        // are packed. Rows below the image's end are dropped.
        for (int y = 0; y < rgba->h && y0 + y < out.height; ++y)
            std::memcpy(out.rgba.data() + (size_t(y0 + y) * size_t(out.width) + size_t(x0)) * 4,
                        src + size_t(y) * size_t(rgba->pitch), size_t(w) * 4);
        if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    return out;
}

std::optional<RasterizedText> RasterizeText(std::string_view utf8, int pixelSize, LineAlign align,
                                            const std::string& font) {
    // Sets only the text, font and size; the remaining fields of the request keep their defaults.
    TextLayoutRequest request;
    request.utf8 = utf8;
    request.font = font;
    request.pixelSize = pixelSize;
    return RasterizeLayout(LayOutText(request), align);
}

}  // namespace engine
