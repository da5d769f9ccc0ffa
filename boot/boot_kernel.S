#include "boot/assembly.inc"

/* The frame, above the argument area that load_kernel may use. Its size keeps sp 8-byte aligned. */
#define SAVED_A0	(ARGUMENT_AREA_SIZE + 0)
#define SAVED_A1	(ARGUMENT_AREA_SIZE + 4)
#define SAVED_A2	(ARGUMENT_AREA_SIZE + 8)
#define SAVED_A3	(ARGUMENT_AREA_SIZE + 12)
#define SAVED_RA	(ARGUMENT_AREA_SIZE + 16)
#define FRAME_SIZE	(ARGUMENT_AREA_SIZE + 24)

/*
 * Runs the boot sequence (boot/load_kernel.cpp) and hands over to the kernel. Never returns.
 * The kernel gets a0 to a3, sp and ra as they are here, and its own address in t9; s0 to s8 are
 * kept by load_kernel, as by any routine, and nothing writes gp, k0 or k1.
 *
 * In assembly because C++ cannot promise a jump that leaves no frame and no return address behind.
 */
begin_routine boot_kernel
	addiu	sp, sp, -FRAME_SIZE
	sw	a0, SAVED_A0(sp)
	sw	a1, SAVED_A1(sp)
	sw	a2, SAVED_A2(sp)
	sw	a3, SAVED_A3(sp)
	sw	ra, SAVED_RA(sp)

	jal	load_kernel
	 nop

	move	t9, v0
	lw	a0, SAVED_A0(sp)
	lw	a1, SAVED_A1(sp)
	lw	a2, SAVED_A2(sp)
	lw	a3, SAVED_A3(sp)
	lw	ra, SAVED_RA(sp)
	jr	t9
	 addiu	sp, sp, FRAME_SIZE
end_routine boot_kernel
