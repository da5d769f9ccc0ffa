#include "boot/cache.inc"

/*
 * Makes a range safe to execute; see boot/cache.h.
 * Takes the start in a0 and the length in a1. Keeps all but those two and t0. Needs no stack.
 */
begin_routine flush_cache_range
	beqz	a1, 1f
	 addu	a1, a0, a1
	addiu	a1, a1, -1
	li	t0, -CACHE_LINE_SIZE
	and	a0, a0, t0
	and	a1, a1, t0
	flush_lines a0, a1
1:	jr	ra
	 nop
end_routine flush_cache_range
