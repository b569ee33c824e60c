// form1.cpp: building Form1 from its layout on Win32 and wiring its events to the rules.
#include "form1.h"

#include <commctrl.h>

#include <optional>

#include "messagebox.h"
#include "parts.h"
#include "pimbolo/dispatch.h"
#include "resources.h"
#include "wtext.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;
using pimbolo::Key;

namespace win32 {
namespace {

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

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

bool Form1::registerClasses(HINSTANCE instance) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = windowProc;
    form.hInstance = instance;
    form.hIcon = loadIcon(lay::kForm1.icon, GetSystemMetrics(SM_CXICON));
    form.hIconSm = loadIcon(lay::kForm1.icon, GetSystemMetrics(SM_CXSMICON));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    return RegisterClassExW(&form) != 0 && Picture::registerClass(instance);
}

Form1::Form1(HINSTANCE instance, std::wstring applicationTitle)
    : dpi_(screenDpi()), title_(std::move(applicationTitle)) {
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
    timer1_ = Timer1(hwnd_, lay::kTimer1.intervalMs);
    font_ = gameFont(scaled(lay::kForm1.fontPixels));
    createParts();
    keepOnScreen();
    rules_.FormCreate();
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

// Wired by role: each ball's picture calls its own click handler.
HWND Form1::makePart(const lay::Part& part) {
    switch (part.role) {
    case lay::Role::Ball: {
        auto& ball = balls_[index(part.ball)];
        ball = std::make_unique<Picture>(hwnd_, part, dpi_);
        tops_[index(part.ball)] = part.place.top;
        const pimbolo::TForm1::Handler click = pimbolo::TForm1::imageClickHandler(part.ball);
        ball->onClick([this, click] { run([this, click] { (rules_.*click)(); }); });
        return ball->handle();
    }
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
    giveFocus(midend_.focus());
}

void Form1::Button2Click() { DestroyWindow(hwnd_); }  // closing the window ends the program

// Space, Enter and Tab, on the window and on its buttons, do what the midend says rather than what
// the system's dialog keys would.
bool Form1::translateKeys(MSG& msg) {
    if (msg.hwnd != hwnd_ && GetParent(msg.hwnd) != hwnd_) return false;
    const std::optional<pimbolo::KeyPress> press = keyOf(msg);
    if (!press) return false;
    const pimbolo::KeyOutcome outcome = midend_.key(*press);
    switch (outcome.action) {
    case pimbolo::KeyOutcome::Action::Nothing: break;
    case pimbolo::KeyOutcome::Action::MoveFocus:
        // A move by Tab shows the focus mark from now on, as the system's dialogs do.
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        giveFocus(outcome.target);
        break;
    case pimbolo::KeyOutcome::Action::PressOnRelease: return false;
    case pimbolo::KeyOutcome::Action::Press: SendMessageW(button(outcome.target), BM_CLICK, 0, 0); break;
    }
    return true;
}

HWND Form1::button(Focus focus) const { return (focus == Focus::Button1 ? button1_ : button2_)->handle(); }

Focus Form1::focusedPart() const {
    const HWND focused = GetFocus();
    if (focused == button1_->handle()) return Focus::Button1;
    if (focused == button2_->handle()) return Focus::Button2;
    return Focus::Form;
}

// A plain window does not keep its focus while another window is active; the midend remembers it
// and the window gives it back on activation (WM_ACTIVATE).
Focus Form1::platformFocus() const { return GetActiveWindow() == hwnd_ ? focusedPart() : midend_.focus(); }

void Form1::giveFocus(Focus focus) {
    midend_.focusOn(focus);
    if (GetActiveWindow() != hwnd_) return;
    SetFocus(focus == Focus::Form ? hwnd_ : button(focus));
}

void Form1::enableButton(Focus focus, bool enabled) { EnableWindow(button(focus), enabled ? TRUE : FALSE); }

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
        if (reinterpret_cast<HWND>(lParam) == button1_->handle()) run([this] { rules_.Button1Click(); });
        if (reinterpret_cast<HWND>(lParam) == button2_->handle()) run([this] { Button2Click(); });
        return 0;
    case WM_TIMER:
        if (wParam == Timer1::kId && timer1_.isEnabled()) run([this] { rules_.Timer1Timer(); });
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            midend_.focusOn(focusedPart());
        } else {
            giveFocus(midend_.focus());
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DESTROY:
        KillTimer(hwnd_, Timer1::kId);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

// An error ends the handler that raised it, the rules stop the game it broke, and the player
// reads the error's text in an error box; the message loop goes on.
template <typename Handler>
void Form1::run(Handler&& handler) {
    if (const std::optional<std::string> error = pimbolo::dispatch(*this, handler)) showBox(*error, MB_ICONERROR);
}

void Form1::showBox(std::string_view text, UINT icon) {
    midend_.aroundBox([&] { showModalMessage(hwnd_, title_, text, icon); });
}

int Form1::ballTop(int ball) const { return tops_[index(ball)]; }

void Form1::setBallTop(int ball, int top) {
    tops_[index(ball)] = top;
    balls_[index(ball)]->moveTo(scaled(top));
}

void Form1::setButton1Enabled(bool enabled) { midend_.setEnabled(Focus::Button1, enabled); }
void Form1::enableButton2() { midend_.setEnabled(Focus::Button2, true); }

void Form1::showMessage(std::string_view text) { showBox(text, 0); }

}  // namespace win32
