#pragma once

namespace signet {

// A secret kept under the rescue-code key pair: its key-pair manager and authentication
// context, a read that gives the secret or nothing, and a maker of the manager.
template <typename T>
concept EnclaveBackedProtocol = requires(T& kept) {
    kept.keypair;
    kept.context;
    kept.read();
    T::makeKeyPairManager();
};

} // namespace signet
