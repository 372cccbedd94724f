#pragma once

#include <functional>

namespace taluvar {

// A value a control shows and writes but does not keep: its owner reads and
// stores it. A control reads get() at every paint and calls set() on a click.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

}  // namespace taluvar
