#pragma once
// The coroutine library types routines are built on. The standard library of the web
// build (libc++ 13) still keeps them under std::experimental, where its compiler looks for
// them too; everything else has <coroutine>. Routines name them through engine:: only.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
