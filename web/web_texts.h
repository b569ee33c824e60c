// web_texts.h: what the web page itself says beyond the game's own texts: its box button, the
// notice after End and the messages when the game cannot run.
#pragma once

#include <string_view>

namespace web {

inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kEnded = "ゲームを終了しました。";
inline constexpr std::string_view kPlayAgain = "もう一度遊ぶ";
inline constexpr std::string_view kLoadFailed = "ゲームを読み込めませんでした。";
inline constexpr std::string_view kPageFailed = "エラーが起きたため、ゲームを続けられません。";
inline constexpr std::string_view kReload = "ページを読み込み直す";
// Shown in the browser's own faces: they are not in the page's font, which every visit downloads.
inline constexpr std::string_view kOpenThroughServer =
    "このページはファイルからは開けません。Webサーバーから開いてください（ゲームのフォルダーで "
    "bash scripts/play-web.sh を実行し、表示されるアドレスを開きます）。";
inline constexpr std::string_view kNoWebAssembly =
    "このブラウザーでは WebAssembly が使えないため、ゲームを動かせません。WebAssembly "
    "を有効にするか、別のブラウザーで開いてください。";
// The page's own notice, there until its start-up script runs: where the scripts never run (the host
// refused them, or served the page without its folder's slash, so that they were not found).
inline constexpr std::string_view kNotStarted =
    "ゲームを始められませんでした。アドレスが「/」で終わっていないときは、最後に「/」を付けて開き直してください。"
    "そうでなければ、ページを読み込み直してください。直らないときは、サイトの管理者にお知らせください。";
// Shown where no script runs: the browser's JavaScript is off, or the host's settings forbid scripts
// (its security policy's sandbox), and the page cannot tell which.
inline constexpr std::string_view kNoScript =
    "このゲームには JavaScript が必要ですが、スクリプトが動いていません。サイトの設定が止めているときはサイトの管理者に"
    "お知らせください。ブラウザーで切っているときは、有効にしてから読み込み直してください。";
// A file the start needs stopped coming: its name follows.
inline constexpr std::string_view kStalled =
    "ゲームのファイルが途中で届かなくなりました。通信の具合を確かめてから、もう一度読み込んでください。";
// The page runs without its own origin (in a frame's sandbox, or under the host's), and the host
// does not allow its files to be read from there. Reloading cannot help.
inline constexpr std::string_view kSandboxed =
    "権限を絞った枠やサイトの設定（sandbox）のもとで開かれていて、サイトがそこからの読み込みを許していない"
    "（Access-Control-Allow-Origin ヘッダーがない）ため、ゲームを始められません。サイトの管理者にお知らせください。";

}  // namespace web
