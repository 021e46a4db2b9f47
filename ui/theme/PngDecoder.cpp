#include "ui/theme/PngDecoder.h"

// JUCE links the system's libpng on Linux; where it uses its own copy, there is no png.h to
// include and JUCE's loader decodes everything.
#if __has_include(<png.h>)
#define VORTELL_SYSTEM_LIBPNG 1
#include <png.h>
#else
#define VORTELL_SYSTEM_LIBPNG 0
#endif

#if JUCE_LINUX
#include <sys/mman.h>
#endif

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#if VORTELL_SYSTEM_LIBPNG
namespace
{
struct Reader
{
    const juce::uint8* data;
    size_t size;
    size_t position;
};

void readData (png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<Reader*> (png_get_io_ptr (png));
    if (count > reader->size - reader->position)
        png_error (png, "truncated");
    std::memcpy (out, reader->data + reader->position, count);
    reader->position += count;
}

void onError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void onWarning (png_structp, png_const_charp) {}

struct Header
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

// libpng reports errors by longjmp: the functions that may be left that way hold no C++ objects.
bool readHeader (png_structp png, png_infop info, Header& header) noexcept
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_read_info (png, info);
    png_get_IHDR (png, info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                  &header.interlace, nullptr, nullptr);
    return true;
}

/** Asks for the new image's fresh memory in 2 MB pages where the system gives them on request: a
    large image then takes a few page faults instead of one per 4 KB, which on virtual machines cost
    more than the decoding itself. */
void adviseLargePages (void* data, size_t bytes) noexcept
{
#if JUCE_LINUX
    constexpr uintptr_t kLarge = 2u << 20;
    const auto begin = (reinterpret_cast<uintptr_t> (data) + kLarge - 1) & ~(kLarge - 1);
    const auto end = (reinterpret_cast<uintptr_t> (data) + bytes) & ~(kLarge - 1);
    if (end > begin)
        madvise (reinterpret_cast<void*> (begin), end - begin, MADV_HUGEPAGE);
#else
    juce::ignoreUnused (data, bytes);
#endif
}

void premultiplyRow (png_bytep row, png_uint_32 width) noexcept
{
    auto* pixel = reinterpret_cast<juce::PixelARGB*> (row);
    for (png_uint_32 x = 0; x < width; ++x)
        pixel[x].premultiply();
}

bool readRows (png_structp png, png_bytep* rows, png_uint_32 width, png_uint_32 height, bool alpha) noexcept
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    // Blue first is the byte order of JUCE's pixels on little-endian machines.
    png_set_bgr (png);
    for (png_uint_32 y = 0; y < height; ++y)
    {
        png_read_row (png, rows[y], nullptr);
        if (alpha)
            premultiplyRow (rows[y], width);
    }
    png_read_end (png, nullptr);
    return true;
}

/** The image of an 8-bit, non-interlaced RGB or RGBA PNG; `handled` false for any other kind. */
juce::Image decodePlainPng (const void* data, size_t size, bool& handled)
{
    handled = true;
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (png == nullptr)
        return {};
    auto* info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    Reader reader{static_cast<const juce::uint8*> (data), size, 0};
    png_set_read_fn (png, &reader, readData);

    juce::Image image;
    Header header;
    if (readHeader (png, info, header))
    {
        const bool alpha = header.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
        const bool plain = header.bitDepth == 8 && header.interlace == PNG_INTERLACE_NONE &&
                           (alpha || header.colourType == PNG_COLOR_TYPE_RGB) &&
                           !png_get_valid (png, info, PNG_INFO_tRNS) && header.width > 0 &&
                           header.height > 0 && header.width <= 16384 && header.height <= 16384;
        if (!plain || !JUCE_LITTLE_ENDIAN)
            handled = false;
        else
        {
            // Not cleared: every row is written below.
            juce::Image decoded (alpha ? juce::Image::ARGB : juce::Image::RGB, (int)header.width,
                                 (int)header.height, false);
            bool ok = false;
            {
                const juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::writeOnly);
                std::vector<png_bytep> rows ((size_t)header.height);
                for (png_uint_32 y = 0; y < header.height; ++y)
                    rows[y] = pixels.getLinePointer ((int)y);
                adviseLargePages (pixels.data, (size_t)pixels.lineStride * header.height);
                ok = pixels.pixelStride == (alpha ? 4 : 3) &&
                     readRows (png, rows.data(), header.width, header.height, alpha);
            }
            if (ok)
            {
                decoded.getProperties()->set ("originalImageHadAlpha", alpha);
                image = decoded;
            }
        }
    }
    png_destroy_read_struct (&png, &info, nullptr);
    return image;
}
} // namespace

#endif

namespace
{
std::atomic<PngDecoderFunction> standInDecoder{nullptr};
} // namespace

ScopedPngDecoder::ScopedPngDecoder (PngDecoderFunction standIn) : previous (standInDecoder.exchange (standIn))
{
}

ScopedPngDecoder::~ScopedPngDecoder()
{
    standInDecoder.store (previous);
}

juce::Image decode_png (const void* data, size_t size)
{
    if (const auto standIn = standInDecoder.load())
        return standIn (data, size);
#if !VORTELL_SYSTEM_LIBPNG
    if (data == nullptr || size == 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, size);
#else
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};
    bool handled = false;
    auto image = decodePlainPng (data, size, handled);
    if (!handled)
        return juce::ImageFileFormat::loadFrom (data, size);
    return image;
#endif
}
