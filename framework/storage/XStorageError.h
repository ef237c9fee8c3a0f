#pragma once
// The one failure of the storage chain: a file that cannot be read, decoded or written.
// Its message says what is wrong and, where there is one, the system's reason.

#include <stdexcept>

namespace Corvel {

class XStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Corvel
