#pragma once
// Network play, all of it: the datagrams, the peer's dialect, the connect
// step, the select screen's exchange, the start handshake and the battle's
// exchange.
#include "game/flow/net_battle.h"
#include "game/flow/net_connect.h"
#include "game/flow/net_dialect.h"
#include "game/flow/net_exchange_state.h"
#include "game/flow/net_packet.h"
#include "game/flow/net_select.h"
