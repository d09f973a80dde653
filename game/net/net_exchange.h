#pragma once
// Network play, all of it: the datagrams, the peer's dialect, the connect
// step, the select screen's exchange, the start handshake and the battle's
// exchange.
#include "game/net/net_battle.h"
#include "game/net/net_connect.h"
#include "game/net/net_dialect.h"
#include "game/net/net_exchange_state.h"
#include "game/net/net_packet.h"
#include "game/net/net_select.h"
