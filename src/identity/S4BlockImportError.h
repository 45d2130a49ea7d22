/*
 * Error types for the S4 block readers, one per block type. Each template instantiation is its own
 * exception class, so a handler can catch one block's failures apart from another's, while all of
 * them share the five S4ImportErrorCode values.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace signet {

// The shared shape of the S4 block readers' errors; each block type has its own error type.
enum class S4ImportErrorCode {
    InvalidTotalLength,
    LenthFieldInvalid,
    TypeFieldInvalid,
    RecordPartLengthInvalid,
    InvalidData
};

template <int BlockType> class S4BlockImportError : public std::runtime_error {
public:
    using Code = S4ImportErrorCode;

    explicit S4BlockImportError(Code code)
        : std::runtime_error(describe(code))
        , code_(code) {}

    [[nodiscard]] Code code() const noexcept { return code_; }

private:
    static std::string describe(Code code) {
        // The block number comes only from the template argument: for BlockType 1 and InvalidData
        // the message is "type-1 block: invalid data".
        const std::string block = "type-" + std::to_string(BlockType) + " block: ";
        switch (code) {
        case Code::InvalidTotalLength:
            return block + "invalid total length";
        case Code::LenthFieldInvalid:
            return block + "length field invalid";
        case Code::TypeFieldInvalid:
            return block + "type field invalid";
        case Code::RecordPartLengthInvalid:
            return block + "header length field invalid";
        case Code::InvalidData:
            return block + "invalid data";
        }
        // Reached only for a code value outside the listed enumerators.
        return block + "unknown error";
    }

    Code code_;
};

} // namespace signet
