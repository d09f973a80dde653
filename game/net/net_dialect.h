#pragma once
#include <cstdint>
#include <optional>

#include "game/flow/input_words.h"
#include "game/net/net_packet.h"

// How the peer speaks, known from its first undamaged datagram: plain six-byte
// packets (a peer built to the packet format alone), or this game's datagrams
// from one run of the peer's game (its tag). Never guessed from a field of
// the six bytes.
class NetDialect {
public:
    static NetDialect Plain() { return NetDialect(false, 0); }
    static NetDialect Game(uint16_t gameTag) { return NetDialect(true, gameTag); }
    // The dialect of an undamaged datagram.
    static NetDialect Of(const NetDatagram& datagram);

    // Whether `datagram` is of this dialect (and, for this game's, of the
    // same run of the peer's game).
    bool Speaks(const NetDatagram& datagram) const;
    // How many periods after `period` the select word or request `datagram`
    // belongs to; nothing when it names none that fits. A plain peer's words
    // name no period: each is the awaited one.
    std::optional<int> PeriodsAhead(const NetDatagram& datagram, uint16_t period) const;
    // The select words both screens start from at the connection: two copies
    // of this game count every button as held (a key held at the connection
    // is a new press on neither), a plain peer's screen starts from 0.
    InputWord FirstSelectWord() const { return tagged_ ? INPUT_ALL_BUTTONS : 0; }
    // The keys both players' buttons count as held from before the first
    // pair of words, given the peer's first word: between two copies every
    // key; a plain peer's screen starts both players' buttons from the keys
    // its player holds at the connection, for which its first word stands.
    InputWord KeysHeldAtConnection(InputWord peersFirstWord) const {
        return tagged_ ? INPUT_ALL_BUTTONS : peersFirstWord;
    }
    // This game's datagrams, which carry periods, frames and tags.
    bool tagged() const { return tagged_; }
    uint16_t gameTag() const { return gameTag_; }

    bool operator==(const NetDialect&) const = default;

private:
    NetDialect(bool tagged, uint16_t gameTag) : tagged_(tagged), gameTag_(gameTag) {}
    bool tagged_;
    uint16_t gameTag_;
};
