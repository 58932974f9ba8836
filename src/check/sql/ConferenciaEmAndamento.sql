-- The order's check in progress (open or closed, not concluded). A check
-- without situation is none: the order waits and gets a new check.
CFOC.SITUACAO           <> 'C'
