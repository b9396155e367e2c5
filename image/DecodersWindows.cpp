// The kinds beside JPEG and BMP on Windows: the system's imaging component
// (WIC), which reads PNG everywhere and the newer kinds where the Store's
// extension for them is installed. Each thread makes its own COM objects:
// the header is read where the picture is opened, the rows on the decoding
// thread.

#include "Files.h"
#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "Scaler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <windows.h>
#include <wincodec.h>

namespace kelvanor {
namespace {

// Releases a COM interface.
template <typename T>
class Com {
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T** out() { reset(); return &m_p; }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T* m_p = nullptr;
};

// COM on this thread for as long as it lives; a thread that has it already
// (the GUI thread, single-threaded) keeps its own.
class ComScope {
public:
    ComScope() : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope()
    {
        if (m_initialised)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_initialised;
};

std::wstring widePath(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(std::size_t(length) - 1);
    return wide;
}

// The first frame of the file; the result of the decoder's making.
HRESULT firstFrame(const std::string& path, Com<IWICImagingFactory>& factory, Com<IWICBitmapFrameDecode>& frame)
{
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.out()));
    if (FAILED(result))
        return result;
    const std::wstring wide = widePath(path);
    Com<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.out());
    if (FAILED(result))
        return result;
    return decoder->GetFrame(0, frame.out());
}

class WicDecoder : public RowDecoder {
public:
    explicit WicDecoder(const std::string& path) : m_path(path) {}

    bool readHeader()
    {
        const ComScope com;
        Com<IWICImagingFactory> factory;
        Com<IWICBitmapFrameDecode> frame;
        UINT width = 0, height = 0;
        if (FAILED(firstFrame(m_path, factory, frame)) || FAILED(frame->GetSize(&width, &height)))
            return false;
        m_width = int(std::min<UINT>(width, 0x7fffffff));
        m_height = int(std::min<UINT>(height, 0x7fffffff));
        return m_width > 0 && m_height > 0;
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    // Bands of rows, so that a decoder that streams keeps only a band in memory.
    void decode(RowScaler& out) override
    {
        const ComScope com;
        Com<IWICImagingFactory> factory;
        Com<IWICBitmapFrameDecode> frame;
        Com<IWICBitmapSource> converted;
        UINT width = 0, height = 0;
        if (FAILED(firstFrame(m_path, factory, frame)) || FAILED(frame->GetSize(&width, &height))
            || int(width) != m_width || int(height) != m_height
            || FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), converted.out())))
            throw damagedPictureError(m_path);
        constexpr int kBand = 16;
        const UINT stride = UINT(m_width) * 4;
        std::vector<BYTE> band(std::size_t(stride) * kBand);
        ColourRows colours(m_width, ColourRows::Bgr, true);
        for (int y = 0; y < m_height; y += kBand) {
            const int rows = std::min(kBand, m_height - y);
            const WICRect rect{0, y, m_width, rows};
            if (FAILED(converted->CopyPixels(&rect, stride, UINT(stride * rows), band.data())))
                throw damagedPictureError(m_path);
            colours.push(out, band.data(), stride, 0, rows);
        }
    }

private:
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
};

// The kind's name and the Store's extension that brings its decoder.
std::pair<const char*, const char*> storeExtension(PictureKind kind)
{
    switch (kind) {
    case PictureKind::WebP:
        return {"WebP", "„WebP-Bilderweiterungen“"};
    case PictureKind::Avif:
        return {"AVIF", "„AV1 Video Extension“"};
    case PictureKind::Heif:
        return {"HEIC", "„HEIF-Bilderweiterungen“ und „HEVC-Videoerweiterungen“"};
    case PictureKind::Jxl:
        return {"JPEG-XL", "„JPEG XL Image Extension“"};
    case PictureKind::Png:
    case PictureKind::Bmp:
    case PictureKind::Jpeg:
        break;
    }
    return {nullptr, nullptr};
}

} // namespace

std::unique_ptr<RowDecoder> openDecoder(PictureKind, const std::string& path)
{
    return openWithHeader<WicDecoder>(path);
}

// Once per kind: the note names the kind, not the file.
std::string missingDecoderNote(const std::string& path)
{
    const std::optional<PictureKind> kind = pictureKind(path);
    const auto [name, extension] = kind ? storeExtension(*kind) : std::pair<const char*, const char*>{};
    if (!extension)
        return {};
    const ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapFrameDecode> frame;
    if (firstFrame(path, factory, frame) != WINCODEC_ERR_COMPONENTNOTFOUND)
        return {};
    return std::string("Windows kann ") + name + "-Bilder nicht lesen: Dafür fehlt die Erweiterung " + extension
           + " aus dem Microsoft Store. Bis sie installiert ist, werden diese Bilder übersprungen.";
}

} // namespace kelvanor
