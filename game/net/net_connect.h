#pragma once
#include "game/net/net_exchange_state.h"

// The select screen's connect step.

// Sends this game's connect packet: {NT_COMMAND_CONNECT, 0, 0} and the trailer.
void SendConnectPacket();

enum class NetConnect { WAITING, CONNECTED, REFUSED };
// Once a frame while the select screen waits for its peer: sends this game's
// connect packet and reads every datagram that waits. The peer's connect
// packet connects (the newest one read), which sets `netConnected` and
// chooses the peer's dialect by the datagram: a plain packet, or this game's
// from one run of the peer's game. Towards a plain peer this side's first
// select word is held until the peer's first word shows it has connected.
// The peer's first select word connects too (a peer that has connected sends
// no more connect packets): a plain one always, this game's when it is of the
// first period (a later one belongs to an exchange this side is not in). A
// peer of this game that sends from the same side or at another line speed,
// or with another version of this game's additions, is REFUSED, with the
// reason on standard error (once), and this side keeps waiting. So is every
// poll while the socket could not be bound (its port taken, or refused).
// This game's own datagrams (a peer address that points back at this
// machine) are passed over, said once on standard error, and so is a silent
// peer after NET_SILENT_CONNECT_POLLS polls. A damaged datagram, a start
// packet, a request and the datagrams of a run of the peer's game that it
// has left never connect.
NetConnect PollNetConnect();
