#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/wire/Codec.h"
#include "core/wire/JSONValue.h"

namespace taluvar::test {

template <class T>
T decodeText(const std::string& text) {
    return JSONValue::parse(text).decode<T>();
}

template <class T>
std::string encodeText(const T& record) {
    return JSONValue::from(record).write();
}

// Every payload must fail to decode as T.
template <class T>
void expectRejected(const std::vector<std::string>& payloads) {
    for (const auto& payload : payloads) {
        EXPECT_THROW((void)decodeText<T>(payload), JSONError) << payload;
    }
}

}  // namespace taluvar::test
