// Header configuration for the quickchat script.
//
// Tolvane copies this file, line by line and unchanged, into
// scripts\quickchat.cs, after the line that says where the script was
// generated from and before the quickchat assignments $qcT[...] and
// $qcW[...]. Put here the script text that must come before them: the
// key bindings that call up quickchats by number, settings the host
// program reads, or helper functions. Nothing in this file is checked.
//
// As shipped it holds only these comments, so the generated script holds
// the assignments alone.
