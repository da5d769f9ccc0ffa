#include "boot/cache.inc"

#define CP0_COUNT	$9
#define CP0_COMPARE	$11
#define CP0_STATUS	$12
#define CP0_CAUSE	$13
#define CP0_CONFIG	$16
#define CP0_WATCHLO	$18
#define CP0_WATCHHI	$19

#define STATUS_CU0		0x10000000
#define STATUS_MODE		0x1f	/* KSU, ERL, EXL and IE */
#define CONFIG_K0		0x7
#define CONFIG_K0_CACHEABLE	0x3

/*
 * The image's first instruction: moves the image to its link address and jumps to boot_kernel.
 * Runs wherever it was loaded, so it uses relative branches only. Needs no stack.
 * Keeps all but t0 to t3, sp and ra: the boot monitor's a0 to a3 are meant for the kernel.
 */
begin_routine startup
	/* No watchpoints, no pending interrupts; kernel mode with interrupts disabled. */
	mtc0	zero, CP0_WATCHLO
	mtc0	zero, CP0_WATCHHI
	mtc0	zero, CP0_CAUSE
	mfc0	t0, CP0_STATUS
	li	t1, STATUS_CU0 | STATUS_MODE
	or	t0, t0, t1
	xori	t0, t0, STATUS_MODE
	mtc0	t0, CP0_STATUS
	ehb

	/* RAM is cached from here on. */
	mfc0	t0, CP0_CONFIG
	ori	t0, t0, CONFIG_K0
	xori	t0, t0, CONFIG_K0 ^ CONFIG_K0_CACHEABLE
	mtc0	t0, CP0_CONFIG
	nop
	mtc0	zero, CP0_COUNT
	mtc0	zero, CP0_COMPARE
	ehb

	/* The position probe: t0 becomes the distance from the link address to where this runs. */
	la	t0, .Lprobe
	bal	.Lprobe
	 nop
.Lprobe:
	subu	t0, ra, t0
	la	t2, zeroed_data_start
	beqz	t0, .Lclear
	 nop

	/* Copy up to the zeroed data, not just to the payload's end: that makes whole cache lines. */
	li	t1, LOADER_LINK_ADDRESS
	addu	t0, t1, t0
1:	lw	t3, 0(t0)
	addiu	t0, t0, 4
	addiu	t1, t1, 4
	bne	t1, t2, 1b
	 sw	t3, -4(t1)

	li	t0, LOADER_LINK_ADDRESS
	addiu	t1, t2, -CACHE_LINE_SIZE
	flush_lines t0, t1
	sync

	/* Only after the copy: the loaded image may lie where the zeroed data goes. */
.Lclear:
	la	t1, zeroed_data_end
1:	addiu	t2, t2, 4
	bne	t2, t1, 1b
	 sw	zero, -4(t2)

	la	sp, stack_top - ARGUMENT_AREA_SIZE
	la	t0, boot_kernel
	jr	t0
	 nop
end_routine startup
