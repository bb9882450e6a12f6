#pragma once
// What a record set asks of its Server beyond IServer. The server keeps the
// place of each walk with the connection it was walked on: a set must know
// when that connection has been replaced, since the new one starts its
// walks over.

namespace vantor {

class ConnectionNumber {
public:
    virtual ~ConnectionNumber() = default;
    // The number of the call-back connection in use: one more for each one
    // made (Connect, or a reconnection after a lost reply); 0 before any.
    virtual long long CallbackNumber() const = 0;
};

} // namespace vantor
