// The game's entry point. Until the panels and the start-up sequence exist there is
// nothing to play: say so plainly instead of opening an empty window.
#include <cstdio>

int main() {
    std::puts("Tapfall: the playable game is not assembled yet (menus and start-up are still to come).");
    std::puts("Run scripts/test to exercise what exists; tapfall-levelcheck --play plays a level headless.");
    return 0;
}
