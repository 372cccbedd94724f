#include "core/text/TextCatalog.h"

namespace taluvar {

// The translated texts, one table per interface-language code, keyed by the
// English text. English needs no entries: a missing key is its own text.
const TextCatalog::Tables& TextCatalog::builtInTables() {
    static const Tables tables{
        {"en", {}},
    };
    return tables;
}

}  // namespace taluvar
