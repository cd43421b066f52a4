#pragma once

#include <string_view>

class QTextDocument;

// Reads the part of RTF that our own texts use and makes it the whole content of `document`.
//
// Understood: groups; \b \i (\b0 \i0 to end them) and \plain; \fsN in half-points; \par,
// \line, \tab; \qc \ql \qr \qj and \pard for a paragraph's alignment; \uN (a negative N stands
// for N + 65536; pairs of surrogates join) followed by the \ucN characters that stand in for it;
// \'hh as a Windows-1252 byte; \\ \{ \}; \~ \_ \-; the named quotes and dashes (\emdash,
// \rquote, ...). A link {\field{\*\fldinst HYPERLINK "..."}{\fldrslt text}} shows as its text,
// underlined in the palette's link colour and made an anchor to its target when that is an
// https:, http: or mailto: address.
//
// Skipped whole: {\*\anything ...}, the tables and other destinations a writer puts in
// (\fonttbl, \colortbl, \stylesheet, \info, \pict, headers, footers, ...), the data of \binN,
// and groups nested deeper than a fixed limit. Other control words are ignored. Text outside
// the outermost group is ignored. Input that ends early or whose braces do not match is read
// as far as it goes; the reader never looks past the input's end and does not recurse.
void readRtf(std::string_view rtf, QTextDocument& document);
