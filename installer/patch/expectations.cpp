/*
 * Checks that a hash is written as exactly 64 lowercase hex digits; uppercase letters or any other
 * character fail.
 */
#include "installer/patch/expectations.hpp"

#include "common/paths.hpp"
#include "installer/patch/path_rules.hpp"

bool is_sha256_hex(std::string_view hash) {
    if (hash.size() != 64) return false;
    for (char c : hash) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}
