/*
 * Decodes a JPEG with WIC into 32-bit pixels and paints them, stretched, in a child window.
 * SetBounds has to supply a parent before Show can display anything; Show creates the window on
 * first success and later only replaces the pixels and asks for a repaint. WindowProc finds its
 * PageView through the window's user data and calls Paint. The window may also be destroyed along
 * with its parent, so window_ is checked with IsWindow before use and cleared on WM_NCDESTROY.
 */
#include "sim/webview2/page_view.h"

#include <wincodec.h>
#include <wrl/client.h>

// Supplied by the linker at the start of this module, so its address serves as the module handle,
// in a DLL as well.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vireta::sim {
namespace {

using Microsoft::WRL::ComPtr;
constexpr wchar_t kViewClass[] = L"ViretaWebView2StandInPage";

}  // namespace

// Destroying the window here keeps a later message from reaching a deleted object through the user
// data.
PageView::~PageView() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

// The values are kept even without a window, because Show creates it with them later.
void PageView::SetBounds(HWND parent, const RECT& bounds) {
  parent_ = parent;
  bounds_ = bounds;
  if (window_ != nullptr && IsWindow(window_)) {
    // Bounds are edges while the call wants a size: left 10 and right 810 give a width of 800. The
    // window is raised above its siblings without taking the focus.
    SetWindowPos(window_, HWND_TOP, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOACTIVATE);
  }
}

HRESULT PageView::Show(std::string_view jpeg) {
  // No parent yet is no error: S_FALSE still passes SUCCEEDED, and the picture is dropped, not
  // kept for later.
  if (parent_ == nullptr || !IsWindow(parent_)) return S_FALSE;
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hr;
  ComPtr<IWICStream> stream;
  hr = factory->CreateStream(&stream);
  if (FAILED(hr)) return hr;
  // The stream reads the caller's memory without copying it, so `jpeg` must stay valid until
  // CopyPixels is done, which is within this call. The const_cast only satisfies the parameter
  // type.
  hr = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(jpeg.data())),
                                    static_cast<DWORD>(jpeg.size()));
  if (FAILED(hr)) return hr;
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
  if (FAILED(hr)) return hr;
  ComPtr<IWICBitmapFrameDecode> frame;
  hr = decoder->GetFrame(0, &frame);
  if (FAILED(hr)) return hr;
  ComPtr<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(&converter);
  if (FAILED(hr)) return hr;
  hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                             WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return hr;
  UINT width = 0, height = 0;
  hr = converter->GetSize(&width, &height);
  if (FAILED(hr)) return hr;
  // Four bytes a pixel, so 1280 x 720 needs 3,686,400 bytes. Rows of this format need no padding,
  // and width * 4 is the full stride.
  std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 4);
  hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data());
  if (FAILED(hr)) return hr;
  // The members change after the last decoding step, so an error above leaves the previous pixels
  // and size matching each other.
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;

  if (window_ == nullptr || !IsWindow(window_)) {
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(&__ImageBase);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &PageView::WindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kViewClass;
    RegisterClassExW(&windowClass);  // already registered by an earlier view: fine
    window_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, bounds_.left, bounds_.top,
                              bounds_.right - bounds_.left, bounds_.bottom - bounds_.top, parent_, nullptr, module,
                              nullptr);
    if (window_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    // Set after creation, so messages sent during CreateWindowExW find no view and go to
    // DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // No erase is requested, since Paint covers the whole client area.
  InvalidateRect(window_, nullptr, FALSE);
  return S_OK;
}

void PageView::Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // BeginPaint and EndPaint run even without pixels, because they mark the area as painted;
  // otherwise WM_PAINT would keep coming.
  if (!pixels_.empty()) {
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width_);
    info.bmiHeader.biHeight = -static_cast<LONG>(height_);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    // Fills the client area whatever its shape, so the picture's proportions follow the window and
    // not the JPEG.
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, static_cast<int>(width_), static_cast<int>(height_),
                  pixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK PageView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<PageView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view != nullptr && message == WM_PAINT) {
    view->Paint(window);
    return 0;
  }
  // The last message a window gets; clearing the handle lets the next Show create a new window.
  if (view != nullptr && message == WM_NCDESTROY) view->window_ = nullptr;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vireta::sim
