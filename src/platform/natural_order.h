#pragma once

#include <string>
#include <string_view>

// A key whose byte order is the natural order of names as people read them: runs of digits
// compare as the numbers they write ("track_2" before "track_19", "a9" before "a10", leading
// zeros aside), everything else by the collation of the process's locale (LC_COLLATE), letters
// of either case together (ASCII letters are compared in lower case first). At the same place,
// a blank or an ASCII sign comes before a number, and a number before anything else. Names equal in
// this order keep the order of their bytes, so two different names never have the same key.
//
// Keys are made once per name and then compared as plain strings (std::string's compare),
// which is what makes sorting many names by them fast.
std::string naturalSortKey(std::string_view name);
