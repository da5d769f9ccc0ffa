#include "boot/assembly.inc"

/* QEMU's machine has RAM where the SoC has these registers, so they read as what is put there. */
#define UART_LINE_STATUS	(UART_BASE + 0x14)
#define UART_ALWAYS_READY	0x60
#define SOC_REVISION_REGISTER	0xb8060090
#define SOC_REVISION		0xaa

/*
 * A boot monitor for QEMU: enters the loaded boot image with argc in a0 and argv in a1.
 * COMMAND_LINE, a quoted text, comes from the compiler's command line.
 */
begin_routine monitor
	li	t0, UART_LINE_STATUS
	li	t1, UART_ALWAYS_READY
	sw	t1, 0(t0)
	li	t0, SOC_REVISION_REGISTER
	li	t1, SOC_REVISION
	sw	t1, 0(t0)

	li	a0, 2
	la	a1, argv
	move	a2, zero
	li	t0, KERNEL_LOAD_ADDRESS
	jr	t0
	 move	a3, zero
end_routine monitor

argv:	.word	name, command_line, 0
name:	.asciz	"linux"		/* the kernel skips it */
command_line:
	.asciz	COMMAND_LINE
