// Files and the value set in them, with the text the system's WritePrivateProfileString leaves.
// The files are in the form that Wine's writer keeps as it is (it writes every line afresh: blank
// lines dropped, blanks around "=" removed), so that the portable writer and the real one agree.
#pragma once

#include <string_view>

namespace ql::profile_cases {

// One setting of the value and the text it must leave. The Windows test gives each case to
// WritePrivateProfileStringA and to setProfileString and wants the same result from both, so a new
// case must be one on which they agree: a value with a line break is not, because setProfileString
// leaves it out.
struct Case {
    std::string_view what;
    // When false, no file is made before the system's call, `file` is not used and
    // setProfileString starts from an empty text.
    bool exists;
    // Written in binary mode, so the line ends reach the disk just as they are spelled here.
    std::string_view file;
    std::string_view value; // of key "URL" in section "InternetShortcut"
    // Compared with the whole file byte for byte, so the last line needs its CR LF even where
    // `file` lacks it.
    std::string_view expected;
};

inline constexpr Case kCases[] = {
    {"missing file", false, "", "http://a/", "[InternetShortcut]\r\nURL=http://a/\r\n"},
    {"empty file", true, "", "http://a/", "[InternetShortcut]\r\nURL=http://a/\r\n"},
    {"value replaced", true, "[InternetShortcut]\r\nURL=old\r\n", "http://new/",
     "[InternetShortcut]\r\nURL=http://new/\r\n"},
    {"names match without letter case, keep their spelling", true, "[internetshortcut]\r\nurl=old\r\nIconIndex=1\r\n",
     "http://new/", "[internetshortcut]\r\nurl=http://new/\r\nIconIndex=1\r\n"},
    {"section added at the end", true, "[Other]\r\nA=1\r\n", "v", "[Other]\r\nA=1\r\n[InternetShortcut]\r\nURL=v\r\n"},
    {"last line without line end", true, "[Other]\r\nA=1", "v", "[Other]\r\nA=1\r\n[InternetShortcut]\r\nURL=v\r\n"},
    {"LF line ends", true, "[InternetShortcut]\nURL=old\nA=1\n", "v", "[InternetShortcut]\r\nURL=v\r\nA=1\r\n"},
    {"key added at the end of its section", true, "[InternetShortcut]\r\nA=1\r\n[Next]\r\nB=2\r\n", "v",
     "[InternetShortcut]\r\nA=1\r\nURL=v\r\n[Next]\r\nB=2\r\n"},
    {"keys before the first section stay", true, "top=1\r\n[InternetShortcut]\r\nA=1\r\n", "v",
     "top=1\r\n[InternetShortcut]\r\nA=1\r\nURL=v\r\n"},
    {"the first of two keys", true, "[InternetShortcut]\r\nURL=a\r\nURL=b\r\n", "v",
     "[InternetShortcut]\r\nURL=v\r\nURL=b\r\n"},
    {"the first of two sections", true, "[InternetShortcut]\r\nURL=a\r\n[InternetShortcut]\r\nB=1\r\n", "v",
     "[InternetShortcut]\r\nURL=v\r\n[InternetShortcut]\r\nB=1\r\n"},
    {"a line without equals sign stays", true, "[InternetShortcut]\r\nnoequals\r\nURL=a\r\n", "v",
     "[InternetShortcut]\r\nnoequals\r\nURL=v\r\n"},
    {"a key without name", true, "[InternetShortcut]\r\n=x\r\nURL=a\r\n", "v", "[InternetShortcut]\r\n=x\r\nURL=v\r\n"},
    {"leading blanks of the value dropped, trailing kept", true, "[InternetShortcut]\r\nURL=a\r\n", "  spaced  ",
     "[InternetShortcut]\r\nURL=spaced  \r\n"},
    {"empty value", true, "[InternetShortcut]\r\nURL=a\r\n", "", "[InternetShortcut]\r\nURL=\r\n"},
    {"value with equals signs and semicolons", true, "[InternetShortcut]\r\nURL=a\r\n", "x=y;z",
     "[InternetShortcut]\r\nURL=x=y;z\r\n"},
    {"non-ASCII bytes kept", true, "[InternetShortcut]\r\nURL=a\r\n", "http://caf\xC3\xA9/",
     "[InternetShortcut]\r\nURL=http://caf\xC3\xA9/\r\n"},
    {"an unclosed bracket is no section", true, "[Broken\r\nURL=a\r\n", "v",
     "[Broken\r\nURL=a\r\n[InternetShortcut]\r\nURL=v\r\n"},
    {"empty sections around", true, "[A]\r\n[InternetShortcut]\r\n[B]\r\n", "v",
     "[A]\r\n[InternetShortcut]\r\nURL=v\r\n[B]\r\n"},
    {"byte-order mark kept", true, "\xEF\xBB\xBF[InternetShortcut]\r\nURL=a\r\n", "v",
     "\xEF\xBB\xBF[InternetShortcut]\r\nURL=v\r\n"},
};

} // namespace ql::profile_cases
