#include "engine/core/ThreadSignalStack.h"

#include <signal.h>

#include <memory>

namespace eng {
namespace {

// Frees the thread's stack when the thread ends, after telling the kernel to stop using it.
struct OwnedStack {
    std::unique_ptr<char[]> memory;
    ~OwnedStack() {
        if (memory) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
    }
};

thread_local OwnedStack owned;

}  // namespace

void ThreadSignalStack::ensureForThisThread() {
    if (presentOnThisThread()) {
        return;
    }
    owned.memory = std::make_unique<char[]>(kBytes);
    stack_t stack{};
    stack.ss_sp = owned.memory.get();
    stack.ss_size = kBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
        owned.memory.reset();
    }
}

bool ThreadSignalStack::presentOnThisThread() {
    stack_t current{};
    return sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
}

}  // namespace eng
