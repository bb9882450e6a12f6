// The network card address: the hardware address of the first network
// interface that has one, written as the registry shows binary data
// ("0A 3F 04 F2 EC 67 "). Empty when the machine has none.
#include "vantor/pieces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string>

namespace vantor {

std::string ReadCardAddress() {
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string text;
    for (struct ifaddrs *it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET) continue;
        if (it->ifa_flags & IFF_LOOPBACK) continue;
        auto *ll = reinterpret_cast<const struct sockaddr_ll *>(it->ifa_addr);
        if (ll->sll_halen == 0) continue;
        bool zero = true;
        for (int i = 0; i < ll->sll_halen; ++i) zero = zero && ll->sll_addr[i] == 0;
        if (zero) continue;
        std::string form = RegistryValueText(ll->sll_addr, 3, ll->sll_halen);
        text = Piece(form, std::string(1, '\x1e'), 2);
        break;
    }
    freeifaddrs(list);
    return text;
}

} // namespace vantor
