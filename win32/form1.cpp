// form1.cpp: building Form1 from its layout on Win32 and wiring its events to the rules.
#include "form1.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "pimbolo/form1_layout.h"

namespace lay = pimbolo::layout;

namespace win32 {
namespace {

// What a picture window draws and, for a ball, which ball it is.
struct PictureData {
    Form1* form;
    HBITMAP bitmap;
    bool transparent;
    COLORREF key;
    int ball;  // 1 to 9, or 0 for the floor bar
    bool pressed = false;
};

PictureData* pictureData(HWND hwnd) { return reinterpret_cast<PictureData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The resource name of a stored picture: its file name in capitals, without the extension.
std::wstring resourceName(std::string_view fileName) {
    std::wstring name = widen(fileName.substr(0, fileName.find('.')));
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name;
}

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

// Drawn through a memory bitmap so a moving ball never flickers; no smoothing when stretched.
void paintPicture(HWND hwnd, const PictureData& data) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    BITMAP info{};
    GetObjectW(data.bitmap, sizeof info, &info);
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ oldCanvas = SelectObject(buffer, canvas);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ oldSource = SelectObject(source, data.bitmap);
    SetStretchBltMode(buffer, COLORONCOLOR);
    if (data.transparent) {
        FillRect(buffer, &rc, GetSysColorBrush(COLOR_BTNFACE));
        TransparentBlt(buffer, 0, 0, rc.right, rc.bottom, source, 0, 0, info.bmWidth, info.bmHeight, data.key);
    } else {
        StretchBlt(buffer, 0, 0, rc.right, rc.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    BitBlt(dc, 0, 0, rc.right, rc.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(source, oldSource);
    DeleteDC(source);
    SelectObject(buffer, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(buffer);
    EndPaint(hwnd, &ps);
}

// A click is a left press on the ball and a left release while the pointer is still inside it,
// where the ball is at release. The second press of a double-click arrives as WM_LBUTTONDBLCLK
// and is no press.
LRESULT CALLBACK pictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PictureData* data = pictureData(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_NCDESTROY:
        delete data;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintPicture(hwnd, *data);
        return 0;
    case WM_LBUTTONDOWN:
        if (data->ball != 0) {
            data->pressed = true;
            SetCapture(hwnd);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        data->pressed = false;
        return 0;
    case WM_LBUTTONUP: {
        const bool wasPressed = data->pressed;
        data->pressed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        RECT rc;
        GetClientRect(hwnd, &rc);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (wasPressed && PtInRect(&rc, at)) data->form->ballClicked(data->ball);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (data != nullptr) data->pressed = false;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HFONT gameFont(int pixels) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       widen(lay::kForm1.fontFace).c_str());
}

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

HHOOK centringHook = nullptr;

// Message boxes belong in the middle of the screen, not over their owner.
LRESULT CALLBACK centreBoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        MONITORINFO monitor{sizeof monitor, {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT rc;
        GetWindowRect(box, &rc);
        const int width = rc.right - rc.left, height = rc.bottom - rc.top;
        const RECT& work = monitor.rcWork;
        SetWindowPos(box, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::wstring displayText(std::string_view utf8) {
    const std::wstring text = widen(utf8);
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')) out.push_back(L'\n');
    }
    return out;
}

// A timer the system refused leaves Timer1 disabled: "enabled" with no ticks coming would leave a
// game that can never end nor be started again. SetTimer on a running timer restarts its wait.
void Timer1::apply(pimbolo::TimerRules::Action action) {
    if (action == pimbolo::TimerRules::Action::None) return;
    if (action == pimbolo::TimerRules::Action::Stop) {
        KillTimer(owner_, kId);
        return;
    }
    if (refuse_ || SetTimer(owner_, kId, static_cast<UINT>(rules_.interval()), nullptr) == 0) {
        KillTimer(owner_, kId);
        rules_.refuse();
    }
}

bool Form1::registerClasses(HINSTANCE instance) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = windowProc;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, L"MAINICON");
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.style = CS_DBLCLKS;
    picture.lpfnWndProc = pictureProc;
    picture.hInstance = instance;
    picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    picture.lpszClassName = kPictureClass;
    return RegisterClassExW(&form) != 0 && RegisterClassExW(&picture) != 0;
}

Form1::Form1(HINSTANCE instance, std::wstring applicationTitle) : title_(std::move(applicationTitle)) {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT outer{0, 0, scaled(lay::kForm1.clientWidth), scaled(lay::kForm1.clientHeight)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    hwnd_ = CreateWindowExW(0, kFormClass, widen(lay::kForm1.caption).c_str(), kFormStyle,
                            lay::kForm1.outerLeft, lay::kForm1.outerTop, outer.right - outer.left,
                            outer.bottom - outer.top, nullptr, nullptr, instance, this);
    timer1_ = Timer1(hwnd_, lay::kTimer1.intervalMs);
    font_ = gameFont(scaled(lay::kForm1.fontPixels));
    createParts(instance);
    rules_.FormCreate();
}

Form1::~Form1() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HBITMAP b : bitmaps_) {
        if (b != nullptr) DeleteObject(b);
    }
    DeleteObject(font_);
    DeleteObject(label1Font_);
}

// Created in the table's order; each new part is placed above the earlier ones.
void Form1::createParts(HINSTANCE instance) {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               instance, nullptr);
    int id = kFirstPartId;
    int ball = 0;
    std::size_t picture = 0;
    for (const lay::Part& part : lay::kParts) {
        const int x = scaled(part.place.left), y = scaled(part.place.top);
        const int w = scaled(part.place.width), h = scaled(part.place.height);
        const HMENU menuId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++));
        HWND child = nullptr;
        switch (part.kind) {
        case lay::PartKind::Picture: {
            auto bitmap = static_cast<HBITMAP>(
                LoadImageW(instance, resourceName(part.picture).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
            bitmaps_[picture++] = bitmap;
            const bool isBall = part.name != "Image10";
            auto* data = new PictureData{this, bitmap, part.transparent, bottomLeftColour(bitmap), isBall ? ++ball : 0};
            child = CreateWindowExW(0, kPictureClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, w, h,
                                    hwnd_, menuId, instance, data);
            if (isBall) {
                balls_[static_cast<std::size_t>(ball - 1)] = child;
                tops_[static_cast<std::size_t>(ball - 1)] = part.place.top;
            }
            break;
        }
        case lay::PartKind::Label: {
            const DWORD wrap = part.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
            child = CreateWindowExW(0, L"STATIC", displayText(part.caption).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOTIFY | SS_NOPREFIX | wrap, x, y,
                                    w, h, hwnd_, menuId, instance, nullptr);
            (part.name == "Label1" ? label1_ : label2_) = child;
            break;
        }
        case lay::PartKind::PushButton:
            child = CreateWindowExW(0, L"BUTTON", widen(part.caption).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON, x, y, w,
                                    h, hwnd_, menuId, instance, nullptr);
            (part.name == "Button1" ? button1_ : button2_) = child;
            break;
        }
        HFONT font = font_;
        if (part.fontPixels != 0) font = label1Font_ = gameFont(scaled(part.fontPixels));
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!part.hint.empty()) {
            const std::wstring hint = widen(part.hint);
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = hwnd_;
            tool.uId = reinterpret_cast<UINT_PTR>(child);
            tool.lpszText = const_cast<wchar_t*>(hint.c_str());
            SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
}

void Form1::show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    SetFocus(button1_);
}

bool Form1::translateKeys(MSG& msg) {
    const HWND focus = GetFocus();
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && (focus == button1_ || focus == button2_)) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
    }
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

LRESULT CALLBACK Form1::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return form->onMessage(msg, wParam, lParam);
}

LRESULT Form1::onMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == button1_ && HIWORD(wParam) == BN_CLICKED) {
            dispatch([this] { rules_.Button1Click(); });
        } else if (reinterpret_cast<HWND>(lParam) == button2_ && HIWORD(wParam) == BN_CLICKED) {
            DestroyWindow(hwnd_);  // Button2Click: End closes the window, and with it the program
        }
        return 0;
    case WM_TIMER:
        if (wParam == Timer1::kId && timer1_.isEnabled()) dispatch([this] { rules_.Timer1Timer(); });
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
    default:
        return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

template <typename Handler>
void Form1::dispatch(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

// With its timer gone a running game would have no ticks and Start would stay disabled; the game
// stops instead, so the player can start again.
void Form1::reportError(const std::exception& error) {
    if (!timer1_.isEnabled()) {
        EnableWindow(button1_, TRUE);
        EnableWindow(button2_, TRUE);
    }
    showModalMessage(hwnd_, title_, displayText(error.what()), MB_ICONERROR);
}

void Form1::ballClicked(int ball) {
    dispatch([this, ball] { rules_.ImageClick(ball); });
}

int Form1::ballTop(int ball) const { return tops_[static_cast<std::size_t>(ball - 1)]; }

// Moving a ball repaints the area it left and the area it now covers.
void Form1::setBallTop(int ball, int top) {
    const auto i = static_cast<std::size_t>(ball - 1);
    tops_[i] = top;
    RECT rc;
    GetWindowRect(balls_[i], &rc);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&rc), 2);
    SetWindowPos(balls_[i], nullptr, rc.left, scaled(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::setButton1Enabled(bool enabled) { EnableWindow(button1_, enabled ? TRUE : FALSE); }
void Form1::enableButton2() { EnableWindow(button2_, TRUE); }
void Form1::setTimer1Enabled(bool enabled) { timer1_.setEnabled(enabled); }
void Form1::setTimer1Interval(int milliseconds) { timer1_.setInterval(milliseconds); }
void Form1::setLabel1Text(std::string_view text) { SetWindowTextW(label1_, displayText(text).c_str()); }
void Form1::setLabel2Text(std::string_view text) { SetWindowTextW(label2_, displayText(text).c_str()); }
void Form1::hideLabel2() { ShowWindow(label2_, SW_HIDE); }
void Form1::showMessage(std::string_view text) { showModalMessage(hwnd_, title_, displayText(text), 0); }

void showModalMessage(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon) {
    centringHook = SetWindowsHookExW(WH_CBT, centreBoxHook, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | icon);  // any answer, Escape too, dismisses it
    if (centringHook != nullptr) {
        UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
    }
}

std::wstring applicationTitle(std::wstring path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.erase(0, slash + 1);
    const std::size_t dot = path.find(L'.');
    if (dot != std::wstring::npos) path.erase(dot);
    if (path.size() > 1) CharLowerBuffW(path.data() + 1, static_cast<DWORD>(path.size() - 1));
    return path;
}

std::wstring runningProgramTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return applicationTitle(path);
}

}  // namespace win32
