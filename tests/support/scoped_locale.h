// The session's locale variables set for one test and put back after it, so a
// test's language does not depend on the locale of whoever runs the suite.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

class ScopedLocale {
public:
    // Each variable null: unset for the test.
    ScopedLocale(const char* lang, const char* lcMessages = nullptr, const char* lcAll = nullptr) {
        Set("LANG", lang);
        Set("LC_MESSAGES", lcMessages);
        Set("LC_ALL", lcAll);
    }
    ~ScopedLocale() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace kx::test
