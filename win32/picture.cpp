// picture.cpp: drawing a stored picture.
#include "picture.h"

#include "parts.h"
#include "resources.h"

namespace win32 {
namespace {

constexpr wchar_t kPictureClass[] = L"TImage";

// The see-through pictures come with their alpha, premultiplied, as the build made them.
constexpr BLENDFUNCTION kSeeThrough{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

}  // namespace

// No double-click class style: what a second press is, is the game's to say.
bool Picture::registerClass(HINSTANCE instance) {
    const WNDCLASSEXW picture = partClass(instance, kPictureClass, windowProc);
    return RegisterClassExW(&picture) != 0;
}

Picture::Picture(HWND form, const pimbolo::layout::Part& part, int dpi)
    : bitmap_(loadBitmap(part.picture)), transparent_(part.transparent) {
    createPart(form, part, dpi, kPictureClass, 0, {}, nullptr, this);
}

Picture::~Picture() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    DeleteObject(bitmap_);
}

LRESULT CALLBACK Picture::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Picture* picture = windowOwner<Picture>(hwnd, msg, lParam);
    if (msg == WM_NCCREATE) picture->hwnd_ = hwnd;
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (picture == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return picture->onMessage(msg, wParam, lParam);
}

LRESULT Picture::onMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The window takes the mouse over every picture and hit-tests it as the game does.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;  // painting fills the whole picture
    case WM_PAINT: paint(); return 0;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

void Picture::moveTo(int top) {
    const RECT before = place();
    if (before.top == top) return;
    SetWindowPos(hwnd_, nullptr, before.left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
}

RECT Picture::place() const {
    RECT at;
    GetWindowRect(hwnd_, &at);
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&at), 2);
    return at;
}

// No smoothing when stretched or scaled for a dense screen, so every picture pixel stays a crisp
// block.
void Picture::drawInto(HDC dc, int left, int top) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    BITMAP info{};
    GetObjectW(bitmap_, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ oldSource = SelectObject(source, bitmap_);
    SetStretchBltMode(dc, COLORONCOLOR);
    if (transparent_) {
        AlphaBlend(dc, left, top, rc.right, rc.bottom, source, 0, 0, info.bmWidth, info.bmHeight, kSeeThrough);
    } else {
        StretchBlt(dc, left, top, rc.right, rc.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    SelectObject(source, oldSource);
    DeleteDC(source);
}

// Drawn through a memory bitmap and put on the screen in one copy, so it never flickers.
void Picture::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ oldCanvas = SelectObject(buffer, canvas);
    FillRect(buffer, &rc, GetSysColorBrush(COLOR_BTNFACE));
    drawInto(buffer, 0, 0);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(buffer);
    EndPaint(hwnd_, &ps);
}

}  // namespace win32
