// form1.cpp: building Form1 from its layout on Win32 and wiring its events to the rules.
#include "form1.h"

#include <commctrl.h>

#include <windowsx.h>

#include <optional>

#include "messagebox.h"
#include "parts.h"
#include "pimbolo/pointer.h"
#include "resources.h"
#include "wtext.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;
using pimbolo::Key;
using pimbolo::MouseButton;

namespace win32 {
namespace {

// The window's own message that opens the box the game asked for.
constexpr UINT kOpenBox = WM_APP + 1;

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

// The keys the game has a rule for; the rule itself is the midend's. With Alt held a key comes as
// WM_SYSKEYDOWN and is the system's.
std::optional<pimbolo::KeyPress> keyOf(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return std::nullopt;
    const bool extended = (msg.lParam & (1L << 24)) != 0;  // keypad Enter is Return's extended twin
    Key key{};
    switch (msg.wParam) {
    case VK_SPACE: key = Key::Space; break;
    case VK_RETURN: key = extended ? Key::KeypadEnter : Key::Return; break;
    case VK_TAB: key = Key::Tab; break;
    default: return std::nullopt;
    }
    const auto held = [](int vk) { return GetKeyState(vk) < 0; };
    return pimbolo::KeyPress{key,
                             (msg.lParam & (1L << 30)) != 0,
                             {.shift = held(VK_SHIFT),
                              .control = held(VK_CONTROL),
                              .alt = held(VK_MENU),
                              .system = held(VK_LWIN) || held(VK_RWIN)}};
}

std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }

// The buttons a mouse message says are held now, of those the game counts.
unsigned heldButtons(WPARAM wParam) {
    return ((wParam & MK_LBUTTON) ? pimbolo::kLeftBit : 0u) | ((wParam & MK_MBUTTON) ? pimbolo::kMiddleBit : 0u) |
           ((wParam & MK_RBUTTON) ? pimbolo::kRightBit : 0u);
}

// Whether a mouse message says any button at all is held: the window keeps the mouse until the last
// is let go, the back and forward buttons too.
bool anyButtonHeld(WPARAM wParam) {
    return (wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) != 0;
}

// The side button a WM_XBUTTON message reports.
MouseButton sideButton(WPARAM wParam) {
    switch (GET_XBUTTON_WPARAM(wParam)) {
    case XBUTTON1: return MouseButton::Back;
    case XBUTTON2: return MouseButton::Forward;
    default: return MouseButton::Other;
    }
}

RECT placeIn(HWND parent, HWND child) {
    RECT at;
    GetWindowRect(child, &at);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
    return at;
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

bool Form1::registerClasses(HINSTANCE instance) {
    WNDCLASSEXW form = partClass(instance, kFormClass, windowProc);
    form.hIcon = loadIcon(lay::kForm1.icon, GetSystemMetrics(SM_CXICON));
    form.hIconSm = loadIcon(lay::kForm1.icon, GetSystemMetrics(SM_CXSMICON));
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterClassExW(&form) != 0 && Picture::registerClass(instance) && Label::registerClass(instance);
}

Form1::Form1(HINSTANCE instance, std::wstring applicationTitle, pimbolo::SystemTimer* timer)
    : dpi_(screenDpi()),
      scale_(dpi_ / 96.0),
      title_(std::move(applicationTitle)),
      timer_(timer != nullptr ? *timer : ownTimer_),
      game_(*this, timer_, static_cast<double>(GetDoubleClickTime())) {
    RECT outer{0, 0, scaled(lay::kForm1.clientWidth), scaled(lay::kForm1.clientHeight)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    const HWND made = CreateWindowExW(0, kFormClass, widen(lay::kForm1.caption).c_str(), kFormStyle,
                                      lay::kForm1.outerLeft, lay::kForm1.outerTop, outer.right - outer.left,
                                      outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (made == nullptr) {
        creationError_ = GetLastError();
        hwnd_ = nullptr;
        return;
    }
    ownTimer_.attach(hwnd_);
    game_.setScale(scale_);
    font_ = gameFont(scaled(lay::kForm1.fontPixels));
    createParts();
    // As on the game's home desktop, no focus mark until the keyboard is used: a Tab shows it.
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    keepOnScreen();
    game_.FormCreate();
}

Form1::~Form1() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
    if (hintFont_ != nullptr) DeleteObject(hintFont_);
}

int Form1::scaled(int pixels) const { return win32::scaled(pixels, dpi_); }

// Created in the table's order, so a later part lies above an earlier one.
void Form1::createParts() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)), nullptr);
    std::wstring hints;
    for (const lay::Part& part : lay::kParts) {
        addHint(tooltip_, hwnd_, makePart(part), part.hint);
        hints += widen(part.hint);
    }
    // The system shows hints in its own tooltip font; where that face lacks the game's characters
    // they take the game's face, at the system's size.
    hintFont_ = fontThatDraws(reinterpret_cast<HFONT>(SendMessageW(tooltip_, WM_GETFONT, 0, 0)), hints);
    if (hintFont_ == nullptr) return;
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(hintFont_), FALSE);
}

// Found by role; the mouse over a picture is the window's, which asks the game what is under it.
HWND Form1::makePart(const lay::Part& part) {
    switch (part.role) {
    case lay::Role::Ball: return (balls_[index(part.ball)] = std::make_unique<Picture>(hwnd_, part, dpi_))->handle();
    case lay::Role::FloorBar: return (image10_ = std::make_unique<Picture>(hwnd_, part, dpi_))->handle();
    case lay::Role::CountLabel: return (label1_ = std::make_unique<Label>(hwnd_, part, dpi_, font_))->handle();
    case lay::Role::InstructionsLabel: return (label2_ = std::make_unique<Label>(hwnd_, part, dpi_, font_))->handle();
    case lay::Role::StartButton: return (button1_ = std::make_unique<PushButton>(hwnd_, part, dpi_, font_))->handle();
    case lay::Role::EndButton: return (button2_ = std::make_unique<PushButton>(hwnd_, part, dpi_, font_))->handle();
    }
    return nullptr;
}

// The window opens at its laid-out place when it fits there on the screen's work area, and at the
// nearest place where it fits whole otherwise: on a small or scaled screen the floor bar would be
// off the bottom. Windows frames the window itself, so its size is known before it is shown.
void Form1::keepOnScreen() {
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    const POINT at = screenPoint(pimbolo::nearestPlaceInside(screenBox(outer), screenBox(workAreaAt(outer))));
    if (at.x != outer.left || at.y != outer.top) {
        SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Form1::show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    giveFocus(game_.focus(), pimbolo::FocusCause::Game);
}

void Form1::closeWindow() { DestroyWindow(hwnd_); }  // closing the window ends the program

// Space, Enter and Tab, on the window and on its buttons, do what the game says rather than what
// the system's dialog keys would.
bool Form1::translateKeys(MSG& msg) {
    if (msg.hwnd != hwnd_ && GetParent(msg.hwnd) != hwnd_) return false;
    const std::optional<pimbolo::KeyPress> press = keyOf(msg);
    return press && game_.key(*press);
}

HWND Form1::button(Focus focus) const { return (focus == Focus::Button1 ? button1_ : button2_)->handle(); }

Focus Form1::focusedPart() const {
    const HWND focused = GetFocus();
    if (focused == button1_->handle()) return Focus::Button1;
    if (focused == button2_->handle()) return Focus::Button2;
    return Focus::Form;
}

// A plain window does not keep its focus while another window is active; the game remembers it
// and the window gives it back on activation (WM_ACTIVATE).
Focus Form1::platformFocus() const { return GetActiveWindow() == hwnd_ ? focusedPart() : game_.focus(); }

void Form1::giveFocus(Focus focus, pimbolo::FocusCause cause) {
    // A move by Tab shows the focus mark from now on, as the system's dialogs do (the game says so:
    // Game::focusMarkShown).
    if (cause != pimbolo::FocusCause::Game) {
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        InvalidateRect(focusedPart() == Focus::Form ? hwnd_ : button(focusedPart()), nullptr, FALSE);
    }
    if (GetActiveWindow() != hwnd_) return;
    SetFocus(focus == Focus::Form ? hwnd_ : button(focus));
}

void Form1::enableButton(Focus focus, bool enabled) { EnableWindow(button(focus), enabled ? TRUE : FALSE); }

// The system's own press: the button shows it and reports it as a click (WM_COMMAND).
void Form1::clickButton(Focus focus) { SendMessageW(button(focus), BM_CLICK, 0, 0); }

LRESULT CALLBACK Form1::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Form1* form = windowOwner<Form1>(hwnd, msg, lParam);
    if (msg == WM_NCCREATE) form->hwnd_ = hwnd;
    // Until its parts exist the window is the system's to run.
    if (form == nullptr || form->button2_ == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return form->onMessage(msg, wParam, lParam);
}

LRESULT Form1::onMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return 0;
        if (reinterpret_cast<HWND>(lParam) == button1_->handle()) game_.buttonClicked(Focus::Button1);
        if (reinterpret_cast<HWND>(lParam) == button2_->handle()) game_.buttonClicked(Focus::Button2);
        return 0;
    case WM_NOTIFY: return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_TIMER:
        if (wParam == WindowTimer::kId) timer_.elapsed();
        return 0;
    case kOpenBox: openBox(); return 0;
    case WM_LBUTTONDOWN: onButtonDown(MouseButton::Left, lParam); return 0;
    case WM_MBUTTONDOWN: onButtonDown(MouseButton::Middle, lParam); return 0;
    case WM_RBUTTONDOWN: onButtonDown(MouseButton::Right, lParam); return 0;
    case WM_LBUTTONUP: onButtonUp(MouseButton::Left, wParam, lParam); return 0;
    case WM_MBUTTONUP: onButtonUp(MouseButton::Middle, wParam, lParam); return 0;
    case WM_RBUTTONUP: onButtonUp(MouseButton::Right, wParam, lParam); return 0;
    // The side buttons' messages want TRUE back.
    case WM_XBUTTONDOWN: onButtonDown(sideButton(wParam), lParam); return TRUE;
    case WM_XBUTTONUP: onButtonUp(sideButton(wParam), wParam, lParam); return TRUE;
    case WM_MOUSEMOVE: game_.pointerMove(pointerEvent(MouseButton::Left, lParam), heldButtons(wParam)); return 0;
    case WM_CAPTURECHANGED:
        if (!releasingCapture_) game_.captureLost();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            game_.focusOn(focusedPart());
        } else {
            giveFocus(game_.focus(), pimbolo::FocusCause::Game);
        }
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd_, WindowTimer::kId);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

// The buttons draw their focus mark only once the keyboard has moved the focus. The window's UI
// state says so to a system that keeps one; skipping the mark's own drawing step says it to every
// system (Wine's buttons draw it whatever the UI state).
LRESULT Form1::onNotify(const NMHDR& header) {
    if (header.code != NM_CUSTOMDRAW || (header.hwndFrom != button1_->handle() && header.hwndFrom != button2_->handle())) {
        return 0;
    }
    const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
    return draw.dwDrawStage == CDDS_PREPAINT && !game_.focusMarkShown() ? CDRF_SKIPPOSTPAINT : CDRF_DODEFAULT;
}

// The mouse stays the window's while a button is held, wherever the pointer goes, so that the
// release comes here too.
void Form1::onButtonDown(MouseButton button, LPARAM lParam) {
    if (GetCapture() != hwnd_) SetCapture(hwnd_);
    game_.pointerPress(pointerEvent(button, lParam));
}

void Form1::onButtonUp(MouseButton button, WPARAM wParam, LPARAM lParam) {
    if (!anyButtonHeld(wParam) && GetCapture() == hwnd_) {
        releasingCapture_ = true;
        ReleaseCapture();
        releasingCapture_ = false;
    }
    game_.pointerRelease(pointerEvent(button, lParam));
}

// The message's point in the window's device pixels, and its own time.
pimbolo::PointerEvent Form1::pointerEvent(MouseButton button, LPARAM lParam) const {
    return {button,
            {GET_X_LPARAM(lParam) / scale_, GET_Y_LPARAM(lParam) / scale_},
            static_cast<double>(static_cast<DWORD>(GetMessageTime())),
            pimbolo::PointerKind::Mouse,
            0};
}

// The box opens from the window's own message, the first the loop takes (a posted message comes
// before any input): the game's call has returned and the game waits for the box in a state of its
// own, so that nothing the box's modal loop delivers meanwhile (a tick, a click) finds it half way
// through a handler. The system's box is modal to the window, which it disables, and gives the window
// back its activation once it closes; then the game goes on.
void Form1::showBox(pimbolo::BoxKind kind, std::string_view text) {
    box_ = Box{kind, std::string(text)};
    PostMessageW(hwnd_, kOpenBox, 0, 0);
}

void Form1::openBox() {
    if (!box_) return;
    const Box box = std::move(*box_);
    box_.reset();
    showModalMessage(hwnd_, title_, box.text, box.kind == pimbolo::BoxKind::Error ? MB_ICONERROR : 0);
    game_.boxClosed();
}

// The ball stands on the device pixels the game's hit test has it on.
void Form1::drawBall(int ball, int top) {
    Picture& picture = *balls_[index(ball)];
    const RECT before = picture.place();
    picture.moveTo(pimbolo::toDevicePixels(top, scale_));
    const RECT after = picture.place();
    RECT both;
    UnionRect(&both, &before, &after);
    paintAtOnce(both);
}

// The place a ball left and the place it now covers are composed in memory, pictures in the table's
// order, and put on the screen in one copy: a screen that shows the window's erase and the ball's
// paint as they happen would otherwise show the ball half drawn.
void Form1::paintAtOnce(const RECT& area) {
    RECT client, shown;
    GetClientRect(hwnd_, &client);
    if (!IntersectRect(&shown, &area, &client)) return;
    // A label or a button over the place draws itself: the window repaints the place the usual way.
    for (const HWND other : {label1_->handle(), label2_->handle(), button1_->handle(), button2_->handle()}) {
        const RECT at = placeIn(hwnd_, other);
        RECT overlap;
        if (IsWindowVisible(other) && IntersectRect(&overlap, &at, &shown)) {
            RedrawWindow(hwnd_, &shown, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            return;
        }
    }
    const int width = shown.right - shown.left, height = shown.bottom - shown.top;
    HDC screen = GetDCEx(hwnd_, nullptr, DCX_CACHE);  // over the pictures' own windows
    HDC buffer = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldCanvas = SelectObject(buffer, canvas);
    const RECT whole{0, 0, width, height};
    FillRect(buffer, &whole, GetSysColorBrush(COLOR_BTNFACE));
    const auto draw = [&](const Picture& picture) {
        const RECT at = picture.place();
        RECT overlap;
        if (IntersectRect(&overlap, &at, &shown)) picture.drawInto(buffer, at.left - shown.left, at.top - shown.top);
    };
    for (const auto& ball : balls_) draw(*ball);
    draw(*image10_);
    BitBlt(screen, shown.left, shown.top, width, height, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(buffer);
    ReleaseDC(hwnd_, screen);
    // Drawn whole: nothing of the place is left for a later paint.
    RedrawWindow(hwnd_, &shown, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
}

void Form1::showLabelText(pimbolo::Label label, std::string_view text) {
    (label == pimbolo::Label::Label1 ? label1_ : label2_)->setCaption(text);
}

}  // namespace win32
