// picture.cpp: drawing a stored picture and feeding a ball's mouse events to the click rule.
#include "picture.h"

#include <windowsx.h>

#include "parts.h"
#include "resources.h"

namespace win32 {
namespace {

constexpr wchar_t kPictureClass[] = L"TImage";

COLORREF bottomLeftColour(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF key = GetPixel(dc, 0, info.bmHeight - 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    return key;
}

pimbolo::PointF pointerAt(LPARAM lParam) {
    return {static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam))};
}

}  // namespace

bool Picture::registerClass(HINSTANCE instance) {
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.style = CS_DBLCLKS;  // the second press of a double-click comes as its own message
    picture.lpfnWndProc = windowProc;
    picture.hInstance = instance;
    picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    picture.lpszClassName = kPictureClass;
    return RegisterClassExW(&picture) != 0;
}

Picture::Picture(HWND form, const pimbolo::layout::Part& part, int dpi)
    : bitmap_(loadBitmap(part.picture)), transparent_(part.transparent), key_(bottomLeftColour(bitmap_)) {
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

// The mouse events as the system gives them go to the click rule; only a ball has a click.
LRESULT Picture::onMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    using pimbolo::MouseButton;
    switch (msg) {
    case WM_ERASEBKGND: return 1;  // painting fills the whole picture
    case WM_PAINT: paint(); return 0;
    case WM_LBUTTONDOWN:
        if (!clicked_) break;
        gesture_.press(MouseButton::Left);
        SetCapture(hwnd_);  // the release comes here wherever the pointer is by then
        return 0;
    case WM_LBUTTONDBLCLK: gesture_.doubleClickPress(MouseButton::Left); return 0;
    case WM_RBUTTONDOWN: gesture_.press(MouseButton::Right); return 0;
    case WM_MBUTTONDOWN: gesture_.press(MouseButton::Middle); return 0;
    case WM_LBUTTONUP: release(lParam); return 0;
    case WM_RBUTTONUP: gesture_.release(MouseButton::Right, pointerAt(lParam), {}); return 0;
    case WM_MBUTTONUP: gesture_.release(MouseButton::Middle, pointerAt(lParam), {}); return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd_) gesture_.captureLost();
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// The pointer is checked where it is at release, against where the ball is now: the picture moved
// with the ball, so its own client rectangle is the ball's, in the same device pixels.
void Picture::release(LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const pimbolo::RectF ballNow{0, 0, static_cast<double>(rc.right), static_cast<double>(rc.bottom)};
    const bool click = gesture_.release(pimbolo::MouseButton::Left, pointerAt(lParam), ballNow);
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (click && clicked_) clicked_();
}

void Picture::moveTo(int top) {
    const HWND form = GetParent(hwnd_);
    RECT before;
    GetWindowRect(hwnd_, &before);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&before), 2);
    if (before.top == top) return;
    // No copy of the old pixels and no repaint left for later: both places are painted below, in
    // one step, before the screen is next brought up to date.
    SetWindowPos(hwnd_, nullptr, before.left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
    RECT after = before;
    OffsetRect(&after, 0, top - before.top);
    RECT both;
    UnionRect(&both, &before, &after);
    RedrawWindow(form, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Drawn through a memory bitmap so that a moving ball never flickers; no smoothing when stretched
// or scaled for a dense screen, so every picture pixel stays a crisp block.
void Picture::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    BITMAP info{};
    GetObjectW(bitmap_, sizeof info, &info);
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ oldCanvas = SelectObject(buffer, canvas);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ oldSource = SelectObject(source, bitmap_);
    SetStretchBltMode(buffer, COLORONCOLOR);
    if (transparent_) {
        FillRect(buffer, &rc, GetSysColorBrush(COLOR_BTNFACE));
        TransparentBlt(buffer, 0, 0, rc.right, rc.bottom, source, 0, 0, info.bmWidth, info.bmHeight, key_);
    } else {
        StretchBlt(buffer, 0, 0, rc.right, rc.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    BitBlt(dc, 0, 0, rc.right, rc.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(source, oldSource);
    DeleteDC(source);
    SelectObject(buffer, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(buffer);
    EndPaint(hwnd_, &ps);
}

}  // namespace win32
