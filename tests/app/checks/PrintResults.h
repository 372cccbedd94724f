#pragma once

#include <ostream>

#include "app/checks/FetchResult.h"
#include "app/checks/TestResult.h"

// Readable failures for the checks' results.
namespace taluvar::ProviderDiagnostics {

inline void PrintTo(const ListError& error, std::ostream* out) {
    *out << "ListError{" << error.domain << ", " << error.code << ", \"" << error.description << "\"}";
}

inline void PrintTo(const FetchResult& result, std::ostream* out) {
    *out << "FetchResult{[";
    for (const std::string& id : result.models) *out << id << " ";
    *out << "], " << result.baseURL.value_or("-") << "}";
}

inline void PrintTo(const TestResult& result, std::ostream* out) {
    *out << "TestResult{" << (result.ok ? "ok" : "failed") << ", \"" << result.message << "\", \""
         << result.detail.value_or("-") << "\", " << result.fixedModel.value_or("-") << ", "
         << result.fixedBaseURL.value_or("-") << ", " << result.fetchedModels.size() << " models}";
}

}  // namespace taluvar::ProviderDiagnostics
