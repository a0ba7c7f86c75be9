// The X CLIPBOARD selection read directly, synchronously, whatever its size: a large text from
// another program arrives in pieces (INCR) and is put together here. Writing goes through the
// toolkit (Fl::copy); this side only reads.
#pragma once
#include <string>

namespace platform {

// Does any program own the clipboard?
bool ClipboardHasOwner();
// Do we own it (the toolkit holds our last copy)?
bool ClipboardOwnedByUs();
// Does the clipboard hold text? Another owner is asked what it offers (TARGETS): an image or a
// file list is no text.
bool ClipboardHasText(double timeoutSeconds = 3.0);
// The clipboard's text as UTF-8, asked for as text (UTF-8, else Latin-1) and taken only when the
// answer is text; false when nobody owns it, it holds no text or the owner does not answer within
// the timeout.
bool ReadClipboardText(std::string& utf8, double timeoutSeconds = 3.0);

}  // namespace platform
