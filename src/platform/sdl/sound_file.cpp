/*
 * Decodes a whole sound file into memory. DecodeSoundFile chooses the decoder by extension,
 * DecodeWav or DecodeMp3 produces samples at the file's own rate, and both finish in Convert,
 * which brings them to 16 bits at the wanted rate. The mp3 path trims the encoder's padding before
 * that conversion, because the tag counts frames at the file's rate. A failure comes back as false
 * with its reason in why, and out is then not to be used.
 */
#include "platform/sdl/sound_file.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sdl/mp3_gapless.h"

namespace engine {

namespace {

// Converts interleaved `format` samples at `fromRate` to 16-bit at `rate`, channels kept
// (at most two).
bool Convert(SDL_AudioFormat format, int channels, int fromRate, const uint8_t* data, size_t bytes,
             int rate, Pcm& out, std::string& why) {
    // Mono stays mono and stereo stays stereo; six channels become two.
    const int keep = std::clamp(channels, 1, 2);
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), fromRate,
                                        AUDIO_S16SYS, static_cast<Uint8>(keep), rate);
    // SDL_BuildAudioCVT answers below 0 for an error, 0 when nothing needs converting and 1 when
    // SDL_ConvertAudio has work to do.
    if (built < 0) {
        why = std::string("cannot convert its samples: ") + SDL_GetError();
        return false;
    }
    out.channels = keep;
    if (built == 0) {  // already the mixer's format
        // The division drops an odd last byte: 7 bytes give 3 samples, and the copy then takes 6.
        out.samples.resize(bytes / 2);
        std::memcpy(out.samples.data(), data, out.samples.size() * 2);
        return true;
    }
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place, and a step on the way can need more room than the input. The buffer
    // therefore has to be len_mult times the input size, or SDL would write past its end.
    std::vector<uint8_t> work(bytes * static_cast<size_t>(cvt.len_mult));
    std::memcpy(work.data(), data, bytes);
    cvt.buf = work.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
        why = std::string("cannot convert its samples: ") + SDL_GetError();
        return false;
    }
    // len_cvt is the converted size in bytes; the rest of the work buffer is scratch space.
    out.samples.resize(static_cast<size_t>(cvt.len_cvt) / 2);
    std::memcpy(out.samples.data(), work.data(), out.samples.size() * 2);
    return true;
}

bool DecodeWav(const std::string& path, int rate, Pcm& out, std::string& why) {
    SDL_AudioSpec layout;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &layout, &data, &bytes)) {
        why = SDL_GetError();
        return false;
    }
    const bool ok =
        Convert(layout.format, layout.channels, layout.freq, data, bytes, rate, out, why);
    // Convert has copied what it needs, so SDL's buffer is released whether or not it succeeded.
    SDL_FreeWAV(data);
    return ok;
}

// libmpg123, opened for one decoding: a game that has decoded its effects keeps none of
// its pages.
class Mpg123 {
  public:
    // Any failure returns early with ok_ still false and the reason in error_; the destructor
    // closes the library even when only a symbol was missing.
    Mpg123() {
        // The versioned name comes first because the plain one is often installed only with the
        // development package.
        for (const char* name : {"libmpg123.so.0", "libmpg123.so"})
            if ((lib_ = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib_) {
            const char* why = dlerror();
            error_ = why ? why : "cannot open libmpg123";
            return;
        }
#define TD_STRING(x) #x
#define TD_SYMBOL(x) TD_STRING(x)  // after expansion: mpg123_param is a macro
// The pointer's type is taken from the declaration in mpg123.h, so calls through it are checked by
// the compiler like direct ones.
#define TD_RESOLVE(name)                                                      \
    name = reinterpret_cast<decltype(&::name)>(dlsym(lib_, TD_SYMBOL(name))); \
    if (!name) {                                                              \
        error_ = "libmpg123 has no " TD_SYMBOL(name);                         \
        return;                                                               \
    }
        TD_RESOLVE(mpg123_new)
        TD_RESOLVE(mpg123_delete)
        TD_RESOLVE(mpg123_param)
        TD_RESOLVE(mpg123_format_none)
        TD_RESOLVE(mpg123_format2)
        TD_RESOLVE(mpg123_open_feed)
        TD_RESOLVE(mpg123_decode)
        TD_RESOLVE(mpg123_getformat)
        TD_RESOLVE(mpg123_plain_strerror)
#undef TD_RESOLVE
#undef TD_SYMBOL
#undef TD_STRING
        ok_ = true;
    }
    // The function pointers are dead after this, so handles must be deleted while the object still
    // lives.
    ~Mpg123() {
        if (lib_) dlclose(lib_);
    }
    Mpg123(const Mpg123&) = delete;
    Mpg123& operator=(const Mpg123&) = delete;

    bool ok() const {
        return ok_;
    }
    const std::string& error() const {
        return error_;
    }

    // Null until the constructor has resolved them; call them only when ok() is true.
    decltype(&::mpg123_new) mpg123_new = nullptr;
    decltype(&::mpg123_delete) mpg123_delete = nullptr;
    decltype(&::mpg123_param) mpg123_param = nullptr;
    decltype(&::mpg123_format_none) mpg123_format_none = nullptr;
    decltype(&::mpg123_format2) mpg123_format2 = nullptr;
    decltype(&::mpg123_open_feed) mpg123_open_feed = nullptr;
    decltype(&::mpg123_decode) mpg123_decode = nullptr;
    decltype(&::mpg123_getformat) mpg123_getformat = nullptr;
    decltype(&::mpg123_plain_strerror) mpg123_plain_strerror = nullptr;

  private:
    void* lib_ = nullptr;
    bool ok_ = false;
    std::string error_;
};

bool DecodeMp3(const std::string& path, int rate, Pcm& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open the file";
        return false;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    if (file.empty()) {
        why = "an empty file";
        return false;
    }
    // Declared before the handle and alive until the function returns, so the error texts can
    // still be fetched after mpg123_delete.
    Mpg123 lib;
    if (!lib.ok()) {
        why = "no mp3 decoder (" + lib.error() + ")";
        return false;
    }
    int err = MPG123_OK;
    mpg123_handle* h = lib.mpg123_new(nullptr, &err);
    if (!h) {
        why = std::string("no mp3 decoder: ") + lib.mpg123_plain_strerror(err);
        return false;
    }
    lib.mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);  // our diagnostic says it once
    // Clears every output format, then allows only signed 16-bit, mono or stereo, at any rate (0).
    // This is what lets the loop read the chunk as int16_t.
    lib.mpg123_format_none(h);
    lib.mpg123_format2(h, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<int16_t> decoded;
    long fileRate = 0;
    int channels = 0, encoding = 0;
    if (lib.mpg123_open_feed(h) == MPG123_OK) {
        std::vector<unsigned char> chunk(16384);
        const auto* input = reinterpret_cast<const unsigned char*>(file.data());
        size_t inputSize = file.size();
        // The first pass hands over the whole file; later passes give no input and only drain what
        // the decoder still holds, at most 8192 samples at a time.
        for (;;) {
            size_t done = 0;
            err = lib.mpg123_decode(h, input, inputSize, chunk.data(), chunk.size(), &done);
            input = nullptr;
            inputSize = 0;
            // The new format is announced before its samples are, so rate and channels are known
            // by the time audio arrives.
            if (err == MPG123_NEW_FORMAT) lib.mpg123_getformat(h, &fileRate, &channels, &encoding);
            const auto* s = reinterpret_cast<const int16_t*>(chunk.data());
            decoded.insert(decoded.end(), s, s + done / 2);
            if (err != MPG123_OK && err != MPG123_NEW_FORMAT) break;
        }
    }
    lib.mpg123_delete(h);
    // A feed decoder cannot know that the file is over, so asking for more input is the normal end
    // here.
    if (err != MPG123_NEED_MORE && err != MPG123_DONE) {
        why = std::string("cannot decode: ") + lib.mpg123_plain_strerror(err);
        return false;
    }
    if (decoded.empty() || channels < 1 || encoding != MPG123_ENC_SIGNED_16) {
        why = "no mp3 audio in the file";
        return false;
    }
    // Only the first 4096 bytes are searched for the tag; substr takes what there is when the file
    // is shorter.
    const Mp3Gapless tag = ReadMp3Gapless(std::string_view(file).substr(0, 4096));
    const size_t ch = static_cast<size_t>(channels);
    size_t first = 0, count = decoded.size() / ch;
    // The span counts frames at the tag's rate, so it is used only if the decoder reports the same
    // rate. Otherwise the samples stay uncut.
    if (tag.found && tag.rate == fileRate && GaplessSpan(tag, decoded.size() / ch, first, count)) {
        // The end is cut first, while offsets still count from the original start. With first 1105
        // and count 10000 in stereo, everything from sample 22210 goes, then the first 2210,
        // leaving 20000.
        decoded.erase(decoded.begin() + static_cast<std::ptrdiff_t>((first + count) * ch),
                      decoded.end());
        decoded.erase(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(first * ch));
    }
    return Convert(AUDIO_S16SYS, channels, static_cast<int>(fileRate),
                   reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size() * 2, rate, out,
                   why);
}

}  // namespace

bool DecodeSoundFile(const std::string& path, int rate, Pcm& out, std::string& why) {
    out = Pcm{};
    // Lower-cased, so that .MP3 counts as mp3 too; every other extension goes to the WAV loader,
    // which fails on what it does not know.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool ok =
        ext == ".mp3" ? DecodeMp3(path, rate, out, why) : DecodeWav(path, rate, out, why);
    // A file that decodes to nothing is a failure, so success means at least one frame.
    if (ok && out.frames() == 0) {
        why = "no samples";
        return false;
    }
    return ok;
}

}  // namespace engine
