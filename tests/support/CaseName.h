#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// A readable, selectable test-name part made of a table case's words: only letters and digits
// are kept, each word capitalised ("password expired" -> "PasswordExpired", "" -> "Empty"). For
// PrintTo and the name generators of parameterised tests, whose names would otherwise hold the
// parameter's raw bytes.
inline std::string CaseName(std::string_view words)
{
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name.empty() ? std::string("Empty") : name;
}

// The name generator that names each case as its PrintTo prints it (a CaseName).
struct PrintedCaseName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return ::testing::PrintToString(info.param);
    }
};
