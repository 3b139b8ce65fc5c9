// Move-only owners of Win32 handles: each frees its handle once, when it goes out of scope.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <utility>

namespace ql::win32 {

// Owns a handle of type H, freed by Free; Invalid is the value that means "none".
template <typename H, auto Free, H Invalid = H{}> class Owner {
public:
    Owner() = default;
    explicit Owner(H h) : h_(h) {}
    ~Owner() { reset(); }
    Owner(Owner&& other) noexcept : h_(std::exchange(other.h_, Invalid)) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, Invalid);
        }
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    [[nodiscard]] H get() const { return h_; }
    explicit operator bool() const { return h_ != Invalid; }
    // Hands the handle over, unowned.
    [[nodiscard]] H release() { return std::exchange(h_, Invalid); }
    void reset(H h = Invalid) {
        if (h_ != Invalid) Free(h_);
        h_ = h;
    }

private:
    H h_ = Invalid;
};

namespace detail {
inline void destroyWindow(HWND h) { DestroyWindow(h); }
inline void destroyMenu(HMENU h) { DestroyMenu(h); }
inline void destroyIcon(HICON h) { DestroyIcon(h); }
inline void closeKey(HKEY h) { RegCloseKey(h); }
inline void deleteObject(HGDIOBJ h) { DeleteObject(h); }
inline void deleteDc(HDC h) { DeleteDC(h); }
inline void closeHandle(HANDLE h) { CloseHandle(h); }
inline void globalFree(HGLOBAL h) { GlobalFree(h); }
} // namespace detail

using WindowOwner = Owner<HWND, &detail::destroyWindow>;
using MenuOwner = Owner<HMENU, &detail::destroyMenu>;
using IconOwner = Owner<HICON, &detail::destroyIcon>;
using KeyOwner = Owner<HKEY, &detail::closeKey>;
using GdiOwner = Owner<HGDIOBJ, &detail::deleteObject>;
using DcOwner = Owner<HDC, &detail::deleteDc>; // a DC made with CreateDC or CreateCompatibleDC
using HandleOwner = Owner<HANDLE, &detail::closeHandle>;
using GlobalOwner = Owner<HGLOBAL, &detail::globalFree>;

// A window's DC from GetDC, given back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    [[nodiscard]] HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a DC for a scope; the one it replaced is selected again at the end.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// COM for the thread for a scope: CoUninitialize only when CoInitializeEx succeeded (S_FALSE counts).
class ComInit {
public:
    explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED) : hr_(CoInitializeEx(nullptr, model)) {}
    ~ComInit() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    [[nodiscard]] bool ok() const { return SUCCEEDED(hr_); }

private:
    HRESULT hr_;
};

// A COM interface pointer, released once.
template <typename I> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    I** out() { return &p_; }
    void** outVoid() { return reinterpret_cast<void**>(&p_); }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    I* p_ = nullptr;
};

} // namespace ql::win32
