// Message boxes of both programs. Texts arrive as cp1251 (the core's form) and reach the toolkit
// as UTF-8, always as a "%s" argument: a map name or a model error may hold '%'.
// Tests replace the box with a recorder (SetMessageBoxHook), so the logic of a window runs headless.
#pragma once
#include <functional>
#include <string>

namespace platform {

enum class TBoxIcon { Information, Warning, Error, Question };
enum class TBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TBoxAnswer { Ok, Cancel, Yes, No };

// Shows a modal box and returns the button pressed; Escape or the close box answer Cancel where
// there is one, otherwise No, otherwise Ok.
TBoxAnswer MessageBox(const std::string& text1251, const std::string& caption1251,
                      TBoxButtons buttons = TBoxButtons::Ok, TBoxIcon icon = TBoxIcon::Information);

using TMessageBoxHook = std::function<TBoxAnswer(const std::string& text1251, const std::string& caption1251,
                                                 TBoxButtons, TBoxIcon)>;
// Replaces every box with the hook (nullptr restores the real one); returns the one before.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

}  // namespace platform
